#include <gtest/gtest.h>

#include "ARScene.h"
#include "tour/TourScene.h"

namespace rada::testing {
namespace {

ARAnchor ImageAnchor(const std::string& name, uint64_t id) {
  static std::vector<std::shared_ptr<const ARReferenceImage>> keep;
  ARAnchor a;
  a.identifier = ARGuid{7, id};
  a.kind = ARAnchorKind::Image;
  const auto bytes = LoadBytes("init.jpg")->bytes;
  a.referenceImage = ARReferenceImage::FromPicture(name, bytes, 0.2f);
  return a;
}

// The images of the configuration the current session runs with, by name.
std::vector<std::string> RunningImages(const SimARService& ar) {
  std::vector<std::string> names;
  const auto& images = ar.currentSession()->runConfiguration().detectionImages;
  if (!images) return names;
  for (const auto& i : images->images()) names.push_back(i->name());
  return names;
}

TEST(ImageDetectionMarkers, BeforeTheStartABatchNotLedByInitIsDroppedWhole) {
  ARScene s;
  s.Start();
  ARAnchor plane;
  plane.kind = ARAnchorKind::Plane;
  s.imageDetection->OnAnchorsAdded({plane, ImageAnchor("Koolimaja", 1), ImageAnchor("init", 2)});
  EXPECT_EQ(s.Count("Detected a marker. Gameplay enabled: False"), 1);
  EXPECT_EQ(s.CountStartingWith("Detected a marker."), 1);
  EXPECT_FALSE(s.imageDetection->_canGameStart);
}

TEST(ImageDetectionMarkers, FeatureFollowsTheComponentAndConfigurationFollowsTheFeature) {
  ARScene s;
  s.detection->_images = {Picture("init", "init.jpg"), Picture("Koolimaja", "Koolimaja.jpg")};
  s.Start();
  // Enabled in the scene from the start: its switch-on came before its start and did nothing.
  EXPECT_FALSE(s.detection->featureEnabled());
  EXPECT_TRUE(RunningImages(s.ar).empty());

  s.imageDetection->SetEnabled(false);
  s.imageDetection->SetEnabled(true);
  EXPECT_TRUE(s.detection->featureEnabled());
  EXPECT_EQ(RunningImages(s.ar), (std::vector<std::string>{"init", "Koolimaja"}));

  s.imageDetection->SetEnabled(false);
  EXPECT_FALSE(s.detection->featureEnabled());
  EXPECT_TRUE(RunningImages(s.ar).empty());

  // Added while off: it comes back with the others.
  const int runs = s.ar.runCount();
  s.detection->AddImage(ARReferenceImage::FromPicture("Kirikuaed", LoadBytes("init.jpg")->bytes, 0.3f));
  EXPECT_EQ(s.ar.runCount(), runs) << "no change asked for while the feature is off";
  s.imageDetection->SetEnabled(true);
  EXPECT_EQ(RunningImages(s.ar), (std::vector<std::string>{"init", "Koolimaja", "Kirikuaed"}));
}

TEST(ImageDetectionMarkers, ImageSetKeepsIdentityAndWarnsOnMissingRemoval) {
  ARScene s;
  s.Start();
  s.imageDetection->SetEnabled(false);
  s.imageDetection->SetEnabled(true);
  const auto bytes = LoadBytes("init.jpg")->bytes;
  auto one = ARReferenceImage::FromPicture("init", bytes, 0.2f);
  auto twin = ARReferenceImage::FromPicture("init", bytes, 0.2f);
  int runs = s.ar.runCount();
  s.detection->AddImage(one);
  s.detection->AddImage(one);  // already there: still asks for a change
  s.detection->AddImage(twin);
  EXPECT_EQ(s.detection->RuntimeImages()->size(), 2u);
  EXPECT_EQ(s.ar.runCount(), runs + 3);

  runs = s.ar.runCount();
  s.detection->RemoveImage(twin);
  s.detection->RemoveImage(twin);
  EXPECT_EQ(s.Count("Attempting to remove an image that isn't there.", LogLevel::Warning), 1);
  EXPECT_EQ(s.ar.runCount(), runs + 1);
  EXPECT_EQ(s.detection->RuntimeImages()->size(), 1u);
}

// New designer pictures join the set; the earlier ones stay, and the session is asked to run
// again even while the feature is off (its configuration then still carries no images).
TEST(ImageDetectionMarkers, UpdateImagesKeepsTheEarlierOnesAndAsksForAChange) {
  ARScene s;
  s.detection->_images = {Picture("init", "init.jpg")};
  s.Start();
  s.imageDetection->SetEnabled(false);
  s.imageDetection->SetEnabled(true);
  const std::vector<std::string> before = RunningImages(s.ar);
  ASSERT_FALSE(before.empty());
  s.imageDetection->SetEnabled(false);
  const int runs = s.ar.runCount();
  s.detection->UpdateImages({Picture("Apteek", "init.jpg")});
  EXPECT_EQ(s.ar.runCount(), runs + 1);
  EXPECT_TRUE(RunningImages(s.ar).empty());
  EXPECT_EQ(s.detection->RuntimeImages()->size(), before.size() + 1);
  s.imageDetection->SetEnabled(true);
  std::vector<std::string> expected = before;
  expected.push_back("Apteek");
  EXPECT_EQ(RunningImages(s.ar), expected);
}

TEST(ImageDetectionMarkers, BadPictureIsNamedAndTheOthersStillWork) {
  ARScene s;
  s.detection->_images = {Picture("Pastoraat", "not-a-jpeg.jpg"), Picture("init", "init.jpg")};
  s.Start();
  s.imageDetection->SetEnabled(false);
  s.imageDetection->SetEnabled(true);
  bool named = false;
  for (const LogLine& l : s.scene.log().lines()) {
    named |= l.level == LogLevel::Error && l.text.find("\"Pastoraat\"") != std::string::npos &&
             l.text.find("not a PNG or JPEG picture") != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(RunningImages(s.ar), (std::vector<std::string>{"init"}));
}

// With the whole tour scene: the start marker starts the game and is then scanned.
struct TourWithAR : ::testing::Test {
  TourWithAR() {
    tour.scene.services().ar = &ar;
    tour.scene.services().screen = &screen;
    ar.Attach(tour.scene);
    session = tour.scene.CreateTemplate("AR Session");
    session->SetTag("ARSession");
    session->AddComponent<ARSession>();
    tour.scene.CreateTemplate("AR Camera", session)->AddComponent<Camera>();
    tour.arPrefabManager->_arSceneManagerPrefab = session;
    tour.detectionManager->_images = {Picture("init", "init.jpg"), Picture("Koolimaja", "Koolimaja.jpg")};
    tour.Start();
    tour.Tick(2);
  }
  int Count(const std::string& text) {
    int n = 0;
    for (const std::string& l : tour.Lines()) n += l == text;
    return n;
  }
  SimARService ar;
  SimScreen screen;
  tourtest::TourScene tour;
  GameObject* session = nullptr;
};

TEST_F(TourWithAR, StartMarkerStartsTheGameThenIsScanned) {
  ASSERT_FALSE(tour.imageDetection->_canGameStart);
  tour.imageDetection->SetEnabled(false);
  tour.imageDetection->SetEnabled(true);
  const int steps = Count("Navigate to next destination");
  // The player shows the start marker half a metre in front of the camera.
  ar.ShowPicture("init", ar.cameraPosition() + ar.cameraRotation() * Vec3(0, 0, 0.5f), ar.cameraRotation());
  tour.Tick(2);
  EXPECT_EQ(Count("Detected a marker. Gameplay enabled: False"), 1);
  EXPECT_TRUE(tour.imageDetection->_canGameStart);
  EXPECT_EQ(Count("Navigate to next destination"), steps + 1);

  // Once started, the start marker is a picture like any other.
  tour.imageDetection->OnAnchorsAdded({ImageAnchor("init", 5)});
  EXPECT_EQ(Count("Detected a marker. Gameplay enabled: True"), 1);
}

// The start marker's own anchor goes on to the station logic after its navigation step: with
// the new station missing from the station table, that scan raises "No such location".
TEST_F(TourWithAR, StartMarkerIsHandedToTheStationLogicToo) {
  ASSERT_FALSE(tour.imageDetection->_canGameStart);
  std::erase_if(tour.events->_locationMap,
                [](const LocationAR& e) { return e.location.locationSelection == LocationSelection::Koolimaja; });
  try {
    tour.imageDetection->OnAnchorsAdded({ImageAnchor("init", 5)});
    ADD_FAILURE() << "the start marker was not handed to HandleARMarkerScan";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No such location");
  }
  EXPECT_TRUE(tour.imageDetection->_canGameStart);
  EXPECT_EQ(tour.nav->currentLocation.locationSelection, LocationSelection::Koolimaja);
}

TEST_F(TourWithAR, StationPictureHidesTheInfoPanelAndPlacesItsContent) {
  GameObject* info = tour.scene.CreateObject("Info panel");
  tour.imageDetection->_locationInfoCanvas = info;
  tour.imageDetection->_canGameStart = true;
  tour.ArriveAt(3);  // Pastoraat: its content is placed at the marker
  ARAnchor marker = ImageAnchor("Pastoraat", 9);
  marker.transform = PoseMatrix(Vec3(4, 0, 4), EulerToQuat(Vec3(0, 90, 0)));
  tour.imageDetection->OnAnchorsAdded({marker});
  EXPECT_EQ(Count("Spawned a Content Pastoraat"), 1);
  EXPECT_FALSE(info->activeSelf());
  ASSERT_EQ(tour.arPrefabManager->_trackedObjects.size(), 1u);
  EXPECT_NE(tour.arPrefabManager->_trackedObjects.begin()->first, marker.identifier);

  // A second scan at the same station gives nothing to place; the panel stays as it is.
  info->SetActive(true);
  tour.imageDetection->OnAnchorsAdded({ImageAnchor("Pastoraat", 10)});
  EXPECT_EQ(Count("Spawned a Content Pastoraat"), 1);
  EXPECT_TRUE(info->activeSelf());
  // Updates of the marker itself move nothing; updates of the manager's own anchor re-pose.
  const int passes = static_cast<int>(tour.Lines().size());
  tour.imageDetection->OnAnchorsUpdated({marker});
  EXPECT_EQ(static_cast<int>(tour.Lines().size()), passes);
  ARAnchor own = tour.arPrefabManager->anchors().begin()->second;
  tour.imageDetection->OnAnchorsUpdated({own});
  EXPECT_EQ(static_cast<int>(tour.Lines().size()), passes + 1);
}

// Koolimaja: the scan hands the plane spawner its hint and content; the hint stays on screen while
// no surface is found, and goes once the content stands on the floor.
TEST_F(TourWithAR, PlaneSpawnerShowsItsHintUntilTheContentIsPlaced) {
  tour.planeSpawner->_UI = tour.ui;
  tour.imageDetection->_canGameStart = true;
  tour.ArriveAt(2);
  tour.imageDetection->OnAnchorsAdded({ImageAnchor("Koolimaja", 7)});
  ASSERT_TRUE(tour.planeSpawner->enabled());
  EXPECT_EQ(Count("Plane spawner was enabled"), 1);
  EXPECT_TRUE(tour.PanelShown("TutorialText"));
  EXPECT_EQ(tour.PanelText("TutorialText"), "Otsi köster üles!");

  // The player looks down at the floor 1.4 m below; until it is found the hint is shown again
  // on every waiting frame, even when something else hid it.
  ar.SetCameraPose(Vec3(0, 1.4f, 0), EulerToQuat(Vec3(35, 0, 0)));
  tour.ui->ToggleTutorialText(false);
  tour.Tick();
  EXPECT_TRUE(tour.PanelShown("TutorialText"));
  EXPECT_FALSE(tour.planeSpawner->_isPrefabSpawned);
  ar.AddSurface(0);
  for (int i = 0; i < 10 && !tour.planeSpawner->_isPrefabSpawned; ++i) tour.Tick();
  ASSERT_TRUE(tour.planeSpawner->_isPrefabSpawned);
  EXPECT_EQ(Count("Spawning prefab Content Koolimaja on plane"), 1);
  EXPECT_FALSE(tour.PanelShown("TutorialText"));

  // The next navigation step switches it off: the flag goes back and the record is forgotten.
  tour.nav->NavigateToNextDestination(false);
  EXPECT_EQ(Count("Plane spawner was disabled"), 1);
  EXPECT_FALSE(tour.planeSpawner->_isPrefabSpawned);
  EXPECT_FALSE(tour.planeSpawner->_arObject.has_value());
}

TEST_F(TourWithAR, FocusChangesSaveUnlessTheKeyboardIsShown) {
  std::filesystem::remove(tour.savePath());
  screen.SetKeyboardVisible(true);
  tour.scene.PostFocus(false);
  tour.Tick();
  EXPECT_FALSE(tour.saveExists());
  EXPECT_TRUE(tour.arPrefabManager->_arSessionManager->enabled());

  screen.SetKeyboardVisible(false);
  tour.scene.PostFocus(false);
  tour.Tick();
  EXPECT_TRUE(tour.saveExists());
  EXPECT_FALSE(tour.arPrefabManager->_arSessionManager->enabled());
  std::filesystem::remove(tour.savePath());
  tour.scene.PostFocus(true);
  tour.Tick();
  EXPECT_TRUE(tour.saveExists());
  EXPECT_TRUE(tour.arPrefabManager->_arSessionManager->enabled());
}

}  // namespace
}  // namespace rada::testing
