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
  a.referenceImage = ARReferenceImage::FromJpeg(name, bytes, 0.2f);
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
  s.detection->AddImage(ARReferenceImage::FromJpeg("Kirikuaed", LoadBytes("init.jpg")->bytes, 0.3f));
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
  auto one = ARReferenceImage::FromJpeg("init", bytes, 0.2f);
  auto twin = ARReferenceImage::FromJpeg("init", bytes, 0.2f);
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

TEST(ImageDetectionMarkers, BadPictureIsNamedAndTheOthersStillWork) {
  ARScene s;
  s.detection->_images = {Picture("Pastoraat", "not-a-jpeg.jpg"), Picture("init", "init.jpg")};
  s.Start();
  s.imageDetection->SetEnabled(false);
  s.imageDetection->SetEnabled(true);
  bool named = false;
  for (const LogLine& l : s.scene.log().lines()) {
    named |= l.level == LogLevel::Error && l.text.find("\"Pastoraat\"") != std::string::npos &&
             l.text.find("not a JPEG") != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(RunningImages(s.ar), (std::vector<std::string>{"init"}));
}

// With the whole tour scene: the start marker starts the game and is then scanned.
struct TourWithAR : ::testing::Test {
  TourWithAR() {
    tour.scene.services().ar = &ar;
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

}  // namespace
}  // namespace rada::testing
