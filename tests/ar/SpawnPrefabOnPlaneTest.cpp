#include <gtest/gtest.h>

#include "ARScene.h"

namespace rada::testing {
namespace {

TEST(SpawnPrefabOnPlaneHitbox, IntegerHalvesOfTheCameraSize) {
  struct Case {
    int width, height;
    Vec2 horizontal, vertical;
  };
  const Case cases[] = {
      {1080, 2340, {240, 840}, {870, 1470}},
      {1081, 2340, {240, 840}, {870, 1470}},
      {500, 500, {-50, 550}, {-50, 550}},
  };
  for (const Case& c : cases) {
    ARScene s;
    s.Start();
    // The box comes from the camera at the first start, which the switch-on set to the AR camera.
    s.manager->_camera->pixelWidth = c.width;
    s.manager->_camera->pixelHeight = c.height;
    s.spawner->_arObject = s.Record();
    s.spawner->SetEnabled(true);
    s.Tick();
    EXPECT_EQ(s.spawner->hitboxHorizontal(), c.horizontal) << c.width << " x " << c.height;
    EXPECT_EQ(s.spawner->hitboxVertical(), c.vertical) << c.width << " x " << c.height;
    // Later camera sizes do not change it.
    s.manager->_camera->pixelWidth = 2000;
    s.spawner->SetEnabled(false);
    s.spawner->_arObject = s.Record();
    s.spawner->SetEnabled(true);
    s.Tick();
    EXPECT_EQ(s.spawner->hitboxHorizontal(), c.horizontal);
  }
}

TEST(SpawnPrefabOnPlaneSwitch, WithoutRecordRaisesAndDoesNothingElse) {
  ARScene s;
  s.Start();
  s.scene.Guard([&] { s.spawner->SetEnabled(true); });
  EXPECT_EQ(s.Count("Missing AR object.", LogLevel::Error), 1);
  EXPECT_EQ(s.Count("Plane spawner was enabled"), 0);
  EXPECT_FALSE(s.ar.planeDetection());
  s.Tick(3);
  EXPECT_FALSE(s.spawner->_isPrefabSpawned);
}

TEST(SpawnPrefabOnPlaneSwitch, OnAndOffSwitchPlaneDetectionAndForget) {
  ARScene s;
  s.Start();
  s.spawner->_arObject = s.Record();
  s.spawner->_tutorialText = "Otsi tasast pinda";
  s.spawner->SetEnabled(true);
  EXPECT_EQ(s.Count("Plane spawner was enabled"), 1);
  EXPECT_TRUE(s.ar.planeDetection());
  EXPECT_EQ(s.spawner->Camera.get(), s.manager->_camera.get());
  s.spawner->SetEnabled(false);
  EXPECT_EQ(s.Count("Plane spawner was disabled"), 1);
  EXPECT_FALSE(s.ar.planeDetection());
  EXPECT_FALSE(s.spawner->_arObject);
  EXPECT_TRUE(s.spawner->_tutorialText.empty());
}

// A wall facing the camera at `distance` metres straight ahead. The camera looks along +z with
// an all but zero field of view, so every sampled ray hits it at that distance exactly.
struct WallCase {
  float distance;
  bool taken;
};

TEST(SpawnPrefabOnPlaneHits, OnlyHitsStrictlyBetweenOneAndFourMetres) {
  for (const WallCase c : {WallCase{1.0f, false}, WallCase{1.01f, true}, WallCase{3.99f, true}, WallCase{4.0f, false},
                           WallCase{0.5f, false}}) {
    ARScene s;
    s.ar.SetCameraPose(Vec3(0), Quat(1, 0, 0, 0));
    s.ar.SetFieldOfView(0.001f);
    s.Start();
    Mat4 wall(1.0f);
    wall[1] = Vec4(0, 0, -1, 0);  // normal toward the camera
    wall[2] = Vec4(0, 1, 0, 0);
    wall[3] = Vec4(0, 0, c.distance, 1);
    s.manager->_session->MakeAnchor(wall, ARAnchorKind::Plane, nullptr);
    s.spawner->_arObject = s.Record();
    s.spawner->SetEnabled(true);
    s.Tick(3);
    EXPECT_EQ(s.spawner->_isPrefabSpawned, c.taken) << c.distance << " m";
    EXPECT_EQ(s.Count("Spawning prefab Kass on plane"), c.taken ? 1 : 0) << c.distance << " m";
    EXPECT_EQ(s.ObjectsNamed("Kass"), c.taken ? 1 : 0) << c.distance << " m";
  }
}

// The camera 1.5 m above a detected floor, looking 45 degrees down: the middle of the view
// meets the floor about 2.1 m away.
struct FloorScene : ARScene {
  FloorScene() {
    ar.SetCameraPose(Vec3(0, 1.5f, 0), EulerToQuat(Vec3(45, 0, 0)));
    ar.AddSurface(0);
    Start();
  }
};

TEST(SpawnPrefabOnPlaneHits, PlacesOnceOnTheFloorAndReportsDone) {
  FloorScene s;
  s.spawner->_arObject = s.Record();
  s.spawner->SetEnabled(true);
  s.Tick(3);  // planes are found, reported and hit
  ASSERT_TRUE(s.spawner->_isPrefabSpawned);
  EXPECT_FALSE(s.spawner->_arObject);
  ASSERT_TRUE(s.spawner->_anchor);
  EXPECT_EQ(s.manager->_trackedObjects.count(s.spawner->_anchor->identifier), 1u);

  // A new record while done is not placed, and the switch-off forgets it.
  s.spawner->_arObject = s.Record(Vec3(1, 0, 0));
  s.Tick(3);
  EXPECT_EQ(s.ObjectsNamed("Kass"), 1);
  s.spawner->SetEnabled(false);
  EXPECT_FALSE(s.spawner->_isPrefabSpawned);
  EXPECT_FALSE(s.spawner->_arObject);
}

TEST(SpawnPrefabOnPlaneHits, RecordWithoutTemplateIsNamedNoneAndRefused) {
  FloorScene s;
  ARObject none = s.Record();
  none.prefab = nullptr;
  s.spawner->_arObject = none;
  s.spawner->SetEnabled(true);
  s.Tick(3);
  EXPECT_EQ(s.Count("Spawning prefab (none) on plane"), 1);
  EXPECT_TRUE(s.spawner->_isPrefabSpawned);
  EXPECT_FALSE(s.spawner->_anchor);
  EXPECT_TRUE(s.manager->_trackedObjects.empty());
}

TEST(SpawnPrefabOnPlaneHits, NothingBeforeTheSessionHasAFrame) {
  ARScene s;
  s.ar.AddSurface(0);
  s.scene.FinishLoading();
  s.Tick();  // the session object exists; its session starts next frame
  s.spawner->_arObject = s.Record();
  s.spawner->SetEnabled(true);
  s.Tick(5);
  EXPECT_FALSE(s.spawner->_isPrefabSpawned) << "the session of the switch-on stays the spawner's";
}

}  // namespace
}  // namespace rada::testing
