#include <gtest/gtest.h>

#include "ARScene.h"

namespace rada::testing {
namespace {

constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 a, Vec3 b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The smallest difference between two angles, degrees.
float AngleGap(float a, float b) {
  const float d = std::fabs(NormalizeAngle(a) - NormalizeAngle(b));
  return std::min(d, 360.0f - d);
}

TEST(ARPrefabManagerSession, SessionObjectIsMadeOnceAndSetUp) {
  ARScene s;
  s.Start();
  EXPECT_EQ(s.Count("Instantiated new AR session"), 1);
  EXPECT_EQ(s.ObjectsNamed("AR Session"), 1);
  ASSERT_NE(s.manager->_session, nullptr);
  EXPECT_EQ(s.manager->_session, s.ar.currentSession());
  GameObject* sessionObject = s.scene.FindWithTag("ARSession");
  ASSERT_NE(sessionObject, nullptr);
  EXPECT_EQ(s.manager->_camera.get(), sessionObject->GetChild(0)->GetComponent<Camera>());
  EXPECT_EQ(s.manager->_arSessionManager.get(), sessionObject->GetComponent<ARSession>());
  s.Tick(5);
  EXPECT_EQ(s.Count("Instantiated new AR session"), 1);
}

TEST(ARPrefabManagerSession, RestartMakesOneNewSessionObjectNextFrame) {
  ARScene s;
  s.Start();
  s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0, 0, 1)), s.Record(), false);
  auto first = s.manager->_session;
  s.scene.log().Clear();

  s.manager->RestartARSession();
  EXPECT_EQ(s.Count("Cleared AR objects"), 1);
  EXPECT_EQ(s.Count("Restarted AR session"), 1);
  EXPECT_EQ(s.Count("Instantiated new AR session"), 0);

  s.Tick();  // the old session object goes at the end of this frame
  s.Tick();  // the manager sees it missing and makes a new one
  EXPECT_EQ(s.Count("Instantiated new AR session"), 1);
  s.Tick(3);
  EXPECT_EQ(s.Count("Instantiated new AR session"), 1);
  EXPECT_EQ(s.ObjectsNamed("AR Session"), 1);
  EXPECT_EQ(first->state(), ARTrackingSession::State::Ended);
  ASSERT_NE(s.manager->_session, nullptr);
  EXPECT_NE(s.manager->_session, first);
  EXPECT_EQ(s.manager->_camera.get(), s.scene.FindWithTag("ARSession")->GetChild(0)->GetComponent<Camera>());
  EXPECT_EQ(s.ObjectsNamed("Kass"), 0);
}

TEST(ARPrefabManagerFocus, PausesAndRunsUnlessTheKeyboardIsShown) {
  ARScene s;
  s.Start();
  auto session = s.manager->_session;

  s.screen.SetKeyboardVisible(true);
  s.scene.PostFocus(false);
  s.Tick();
  EXPECT_TRUE(s.manager->_arSessionManager->enabled());
  EXPECT_EQ(session->state(), ARTrackingSession::State::Running);

  s.screen.SetKeyboardVisible(false);
  s.scene.PostFocus(false);
  s.Tick();
  EXPECT_FALSE(s.manager->_arSessionManager->enabled());
  EXPECT_EQ(session->state(), ARTrackingSession::State::Paused);

  s.scene.PostFocus(true);
  s.Tick();
  EXPECT_EQ(session->state(), ARTrackingSession::State::Running);
}

TEST(ARPrefabManagerPlacement, RepeatedPlacementMakesTwoOfEverything) {
  ARScene s;
  s.Start();
  const size_t anchorsBefore = s.manager->_session->anchors().size();
  const ARAnchor marker = ARScene::AnchorAt(Vec3(0, 0, 1));
  auto a = s.manager->SpawnObject(marker, s.Record(), false);
  auto b = s.manager->SpawnObject(marker, s.Record(), false);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->identifier, b->identifier);
  EXPECT_NE(a->identifier, marker.identifier);
  EXPECT_EQ(s.manager->_trackedObjects.size(), 2u);
  EXPECT_EQ(s.manager->alreadyInstantiatedObjects().size(), 2u);
  EXPECT_EQ(s.manager->_session->anchors().size(), anchorsBefore + 2);
  EXPECT_EQ(s.ObjectsNamed("Kass"), 2);
  EXPECT_EQ(s.ObjectsNamed("AR ParentObject"), 2);
  EXPECT_EQ(s.Count("Spawned a Kass"), 2);
  // Each placement is a whole pass over the tracked instances: one line, then two.
  EXPECT_EQ(s.CountStartingWith("DISTANCE BETWEEN AR OBJECT AND CAMERA IS "), 3);
}

TEST(ARPrefabManagerPlacement, RecordWithoutTemplateOrAlreadyPlacedIsRefused) {
  ARScene s;
  s.Start();
  s.scene.log().Clear();
  ARObject none = s.Record();
  none.prefab = nullptr;
  EXPECT_FALSE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0)), none, false));
  EXPECT_TRUE(s.scene.log().lines().empty());

  // A stored record equals the caller's only once its instance is gone: while it lives a new
  // placement goes ahead; once other code has destroyed it, the same record is refused.
  ASSERT_TRUE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0)), s.Record(), false));
  const ARObject stored = s.manager->alreadyInstantiatedObjects().front();
  ASSERT_TRUE(stored.instantiatedGo);
  s.scene.Destroy(stored.instantiatedGo.get());
  s.Tick();
  EXPECT_EQ(stored, s.Record());
  s.scene.log().Clear();
  EXPECT_FALSE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0)), s.Record(), false));
  EXPECT_EQ(s.manager->alreadyInstantiatedObjects().size(), 1u);
  EXPECT_EQ(s.Count("Spawned a Kass"), 0);
}

TEST(ARPrefabManagerPlacement, ParentTakesCameraPositionAndHeadingOnly) {
  ARScene s;
  s.ar.SetCameraPose(Vec3(1, 1.6f, -2), EulerToQuat(Vec3(25, 40, 12)));
  s.Start();
  // An anchor far away and turned: with zero offsets the instance still stands at its parent.
  auto added = s.manager->SpawnObject(ARScene::AnchorAt(Vec3(7, -3, 9), Vec3(0, 30, 0)), s.Record(), false);
  ASSERT_TRUE(added);
  ASSERT_EQ(s.manager->_trackedObjects.size(), 1u);
  GameObject* instance = s.manager->_trackedObjects.begin()->second.instantiatedGo.get();
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->activeSelf());
  GameObject* parent = instance->parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->name(), "AR ParentObject");
  ExpectNear(parent->transform().position(), Vec3(1, 1.6f, -2));
  const Vec3 e = parent->transform().eulerAngles();
  EXPECT_LT(AngleGap(e.x, 0), 0.01f);
  EXPECT_LT(AngleGap(e.y, 40), 0.01f);
  EXPECT_LT(AngleGap(e.z, 0), 0.01f);
  ExpectNear(instance->transform().position(), parent->transform().position());
  // The instance keeps the anchor's turn on top of the parent's heading.
  EXPECT_LT(AngleGap(instance->transform().eulerAngles().y, 70), 0.01f);
}

// The instance's local rotation is the global rotation offset plus the record's plus the
// anchor's angles; an update of its anchor turns it anew, an update of the marker does not.
TEST(ARPrefabManagerPlacement, RotationOffsetsAddUpAndAnAnchorUpdateReposes) {
  ARScene s;
  s.Start();
  s.SetOffsets({"", "", "", "", "10", ""});
  s.Tick();
  const ARAnchor marker = ARScene::AnchorAt(Vec3(0, 0, 1), Vec3(0, 20, 0));
  auto added = s.manager->SpawnObject(marker, s.Record(Vec3(0), Vec3(0, 30, 0)), false);
  ASSERT_TRUE(added);
  GameObject* instance = s.manager->_trackedObjects.at(added->identifier).instantiatedGo.get();
  ASSERT_NE(instance, nullptr);
  EXPECT_LT(AngleGap(instance->transform().localEulerAngles().y, 10 + 30 + 20), 0.01f);

  ARAnchor moved = *added;
  moved.transform = PoseMatrix(Vec3(0, 0, 1), EulerToQuat(Vec3(0, 50, 0)));
  s.imageDetection->OnAnchorsUpdated({moved});
  EXPECT_LT(AngleGap(instance->transform().localEulerAngles().y, 10 + 30 + 50), 0.01f);

  ARAnchor markerMoved = marker;
  markerMoved.transform = PoseMatrix(Vec3(0, 0, 1), EulerToQuat(Vec3(0, 80, 0)));
  s.imageDetection->OnAnchorsUpdated({markerMoved});
  EXPECT_LT(AngleGap(instance->transform().localEulerAngles().y, 10 + 30 + 50), 0.01f);
}

TEST(ARPrefabManagerPlacement, GlobalOffsetAppliesAtTheNextPassToAll) {
  ARScene s;
  s.Start();
  auto a = s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0, 0, 1)), s.Record(), false);
  auto b = s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0, 0, 1)), s.Record(Vec3(0, 0, 2)), false);
  ASSERT_TRUE(a && b);
  s.SetOffsets({"", "2", "", "", "", ""});
  s.Tick();
  EXPECT_EQ(s.debugger->positionOffset, Vec3(0, 2, 0));
  for (const auto& [id, record] : s.manager->_trackedObjects) {
    EXPECT_EQ(record.instantiatedGo->transform().localPosition().y, 0) << "moved before the next pass";
  }
  s.manager->UpdateObjectPosition(*a);
  for (const auto& [id, record] : s.manager->_trackedObjects) {
    ExpectNear(record.instantiatedGo->transform().localPosition(), record.positionOffset + Vec3(0, 2, 0));
  }
}

// One pass per placement and one per tracked anchor of an anchors-updated batch, each re-posing
// every tracked instance with the global offsets and logging its distance.
TEST(ARPrefabManagerPlacement, OnePassPerPlacementAndPerTrackedAnchorOfABatch) {
  const std::string distance = "DISTANCE BETWEEN AR OBJECT AND CAMERA IS ";
  ARScene s;
  s.Start();
  std::vector<ARAnchor> added;
  for (int i = 0; i < 3; ++i) {
    auto a = s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0, 0, 1)), s.Record(Vec3(0, 0, 1.0f + i)), false);
    ASSERT_TRUE(a);
    added.push_back(*a);
  }
  EXPECT_EQ(s.CountStartingWith(distance), 1 + 2 + 3);

  s.SetOffsets({"", "2", "", "", "", ""});
  s.Tick();
  s.scene.log().Clear();
  ASSERT_TRUE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0, 0, 1)), s.Record(Vec3(0, 0, 9)), false));
  EXPECT_EQ(s.CountStartingWith(distance), 4);
  for (const auto& [id, record] : s.manager->_trackedObjects) {
    ExpectNear(record.instantiatedGo->transform().localPosition(), record.positionOffset + Vec3(0, 2, 0));
  }

  // A batch naming three of the four tracked anchors and one the manager does not track: three
  // passes over all four instances. Only the named instances are switched on again.
  s.scene.log().Clear();
  for (const auto& [id, record] : s.manager->_trackedObjects) record.instantiatedGo->SetActive(false);
  std::vector<ARAnchor> batch = added;
  batch.insert(batch.begin() + 1, ARScene::AnchorAt(Vec3(5)));
  s.imageDetection->OnAnchorsUpdated(batch);
  EXPECT_EQ(s.CountStartingWith(distance), 3 * 4);
  int active = 0;
  for (const auto& [id, record] : s.manager->_trackedObjects) active += record.instantiatedGo->activeSelf();
  EXPECT_EQ(active, 3);
  for (const ARAnchor& a : added) EXPECT_TRUE(s.manager->_trackedObjects.at(a.identifier).instantiatedGo->activeSelf());

  // An empty batch, or one of untracked anchors only (the pictures' and planes'), poses nothing.
  s.scene.log().Clear();
  s.imageDetection->OnAnchorsUpdated({});
  s.imageDetection->OnAnchorsUpdated({ARScene::AnchorAt(Vec3(1)), ARScene::AnchorAt(Vec3(2))});
  EXPECT_EQ(s.CountStartingWith(distance), 0);
}

TEST(ARPrefabManagerPlacement, LevellingKeepsSmallTiltsOnly) {
  struct Case {
    float tilt;      // degrees about x of the anchor
    float expected;  // world x angle after the pass, degrees
  };
  for (const Case c : {Case{5, 5}, Case{15, 0}, Case{-5, 0}, Case{9.9f, 9.9f}}) {
    ARScene s;
    s.Start();
    ASSERT_TRUE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0), Vec3(c.tilt, 0, c.tilt)), s.Record(), false));
    const Vec3 e = s.manager->_trackedObjects.begin()->second.instantiatedGo->transform().eulerAngles();
    EXPECT_LT(AngleGap(e.x, c.expected), 0.01f) << "tilt " << c.tilt << " read " << e.x;
    EXPECT_LT(AngleGap(e.z, c.expected), 0.05f) << "tilt " << c.tilt << " read " << e.z;
  }
}

// Content made without an anchor and handed to the manager goes with the next clearing. It is
// not tracked: a placement pass neither poses it nor logs its distance.
TEST(ARPrefabManagerClearing, AdoptedContentGoesWithTheRest) {
  ARScene s;
  s.Start();
  GameObject* direct = s.scene.Instantiate(*s.content);
  s.manager->AdoptObject(*direct);
  EXPECT_TRUE(s.manager->_trackedObjects.empty());
  ASSERT_TRUE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0)), s.Record(), false));
  EXPECT_EQ(s.CountStartingWith("DISTANCE BETWEEN AR OBJECT AND CAMERA IS "), 1);
  EXPECT_EQ(s.ObjectsNamed("Kass"), 2);
  s.manager->ClearARObjects();
  s.Tick();
  EXPECT_EQ(s.ObjectsNamed("Kass"), 0);
}

TEST(ARPrefabManagerClearing, EmptiesCollectionsAndRemovesOwnParentsOnly) {
  ARScene s;
  s.Start();
  ASSERT_TRUE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0)), s.Record(), false));
  ASSERT_TRUE(s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0)), s.Record(Vec3(1, 0, 0)), false));
  // Other code moves the second instance under a parent of its own.
  GameObject* other = s.scene.CreateObject("Other holder");
  auto it = std::next(s.manager->_trackedObjects.begin());
  it->second.instantiatedGo->SetParent(other, true);
  const size_t anchors = s.manager->_session->anchors().size();

  s.manager->ClearARObjects();
  EXPECT_TRUE(s.manager->_trackedObjects.empty());
  EXPECT_TRUE(s.manager->alreadyInstantiatedObjects().empty());
  EXPECT_TRUE(s.manager->anchors().empty());
  EXPECT_EQ(s.Count("Cleared AR objects"), 1);
  s.Tick();
  EXPECT_EQ(s.ObjectsNamed("Kass"), 0);
  EXPECT_EQ(s.ObjectsNamed("AR ParentObject"), 1) << "the moved instance's old parent is not its parent now";
  EXPECT_EQ(s.ObjectsNamed("Other holder"), 1);
  EXPECT_EQ(s.manager->_session->anchors().size(), anchors) << "anchors stay in the session";

  s.manager->ClearARObjects();  // nothing placed: still logs
  EXPECT_EQ(s.Count("Cleared AR objects"), 2);
}

TEST(ARPrefabManagerRemoval, RemovesOneInstanceAndKeepsItsParent) {
  ARScene s;
  s.Start();
  auto a = s.manager->SpawnObject(ARScene::AnchorAt(Vec3(0)), s.Record(), false);
  ASSERT_TRUE(a);
  s.manager->RemoveObject(ARScene::AnchorAt(Vec3(0)));  // not tracked
  EXPECT_EQ(s.manager->_trackedObjects.size(), 1u);
  s.manager->RemoveObject(*a);
  EXPECT_EQ(s.Count("Removing AR object Kass"), 1);
  EXPECT_TRUE(s.manager->_trackedObjects.empty());
  EXPECT_TRUE(s.manager->alreadyInstantiatedObjects().empty());
  s.Tick();
  EXPECT_EQ(s.ObjectsNamed("Kass"), 0);
  EXPECT_EQ(s.ObjectsNamed("AR ParentObject"), 1);
}

TEST(ARPrefabManagerViewport, InclusiveBoundsAndMargin) {
  ARScene s;
  s.Start();
  Camera* camera = s.manager->_camera.get();
  ASSERT_NE(camera, nullptr);
  // A square view of 90 degrees: tan(45) is exactly 1 in floats, so edges are exact.
  camera->pixelWidth = 1000;
  camera->pixelHeight = 1000;
  camera->fieldOfView = 90;
  // The world point at viewport (vx, vy) and depth d.
  auto at = [&](float vx, float vy, float d) {
    return camera->transform().TransformPoint(Vec3((vx - 0.5f) * 2 * d, (vy - 0.5f) * 2 * d, d));
  };
  const std::optional<Vec3> none;
  const std::optional<Vec3> margin = Vec3(-0.2f, 0.5f, 0);
  struct Case {
    float vx, vy, depth;
    std::optional<Vec3> margin;
    bool expected;
  };
  const Case cases[] = {
      {0.5f, 0.5f, 2, none, true},                                     // middle, in front
      {0.5f, 0.5f, -2, none, false},                                   // behind
      {1.0f, 0.5f, 2, none, true},                                     // right edge
      {0.0f, 0.0f, 2, none, true},                                     // bottom-left corner
      {0.5f, 1.0f, 2, none, true},                                     // top edge
      {1.25f, 0.5f, 2, none, false},                                   // right of the view
      {0.1f, 0.5f, 2, margin, false},                                  // the margin narrows x to 0.2 .. 0.8
      {0.25f, 0.5f, 2, margin, true},  {0.5f, 1.4f, 2, margin, true},  // and widens y to -0.5 .. 1.5
      {0.5f, 1.75f, 2, margin, false}, {0.5f, 0.5f, -2, margin, false},
  };
  for (const Case& c : cases) {
    const Vec3 p = at(c.vx, c.vy, c.depth);
    const Vec3 v = camera->WorldToViewportPoint(p);
    EXPECT_EQ(s.manager->CheckIfObjectInCameraViewport(p, c.margin), c.expected)
        << "viewport (" << c.vx << ", " << c.vy << ") depth " << c.depth << " read (" << v.x << ", " << v.y << ")";
  }
}

}  // namespace
}  // namespace rada::testing
