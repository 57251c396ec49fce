// The browser's device services: what the page hands over, and what the game then reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/ar/ARTrackingSession.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "web/WebAR.h"
#include "web/WebCapture.h"
#include "web/WebCompassService.h"
#include "web/WebInput.h"
#include "web/WebLocationService.h"
#include "web/WebStorage.h"

namespace rada {
namespace {

namespace fs = std::filesystem;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Refused or switched off, location reads as off in the settings, and a service asked to start
// fails; a fix that comes later is the browser's word that it works again.
TEST(WebLocationService, PermissionStatesAsTheGameSeesThem) {
  struct Case {
    WebLocationState state;
    bool enabled;
    LocationServiceStatus afterStart;
  };
  for (const Case c : {Case{WebLocationState::On, true, LocationServiceStatus::Initializing},
                       Case{WebLocationState::Waiting, true, LocationServiceStatus::Initializing},
                       Case{WebLocationState::Denied, false, LocationServiceStatus::Failed},
                       Case{WebLocationState::Off, false, LocationServiceStatus::Failed}}) {
    WebLocationService gps;
    gps.SetState(c.state);
    EXPECT_EQ(gps.isEnabledByUser(), c.enabled) << static_cast<int>(c.state);
    gps.Start(5, 1);
    EXPECT_EQ(gps.status(), c.afterStart) << static_cast<int>(c.state);
    ASSERT_TRUE(gps.SetFix(58.68, 26.58, 4, 10));
    EXPECT_EQ(gps.status(), LocationServiceStatus::Running) << static_cast<int>(c.state);
    EXPECT_FLOAT_EQ(gps.lastData().latitude, 58.68f);
  }

  // Refused while running: the fixes end.
  WebLocationService gps;
  gps.Start(5, 1);
  gps.SetFix(58.68, 26.58, 4, 10);
  gps.SetState(WebLocationState::Denied);
  EXPECT_EQ(gps.status(), LocationServiceStatus::Failed);
}

TEST(WebLocationService, FixesReachTheGameOnceTheyMoveTheUpdateDistance) {
  WebLocationService gps;
  // A fix before the start is the first one the started service reports.
  ASSERT_TRUE(gps.SetFix(58.0, 26.0, 12, 1));
  EXPECT_EQ(gps.lastData().latitude, 0.0f);
  gps.Start(5, 10);
  EXPECT_EQ(gps.status(), LocationServiceStatus::Running);
  EXPECT_FLOAT_EQ(gps.lastData().latitude, 58.0f);
  EXPECT_EQ(gps.lastAccuracy(), 12.0);

  // 5.6 m north: under the 10 m update distance, not reported; 11 m: reported.
  gps.SetFix(58.00005, 26.0, 3, 2);
  EXPECT_FLOAT_EQ(gps.lastData().latitude, 58.0f);
  EXPECT_EQ(gps.lastData().timestamp, 1.0);
  gps.SetFix(58.0001, 26.0, 3, 3);
  EXPECT_FLOAT_EQ(gps.lastData().latitude, 58.0001f);
  EXPECT_EQ(gps.lastData().timestamp, 3.0);

  // What no browser means is dropped; the last good fix stays.
  for (const auto& [lat, lon] : {std::pair{kNaN, 26.0}, {58.0, kNaN}, {91.0, 26.0}, {58.0, -181.0}}) {
    EXPECT_FALSE(gps.SetFix(lat, lon, 3, 4)) << lat << ", " << lon;
  }
  EXPECT_FLOAT_EQ(gps.lastData().latitude, 58.0001f);
}

TEST(WebCompassService, HeadingsAreBroughtIntoRange) {
  struct Case {
    double degrees, accuracy;
    float heading, readAccuracy;
  };
  for (const Case c : {Case{90, 5, 90, 5}, Case{-90, 5, 270, 5}, Case{720, 5, 0, 5}, Case{359.99999999, 5, 0, 5},
                       Case{10, -1, 10, 180}, Case{10, kNaN, 10, 180}}) {
    WebCompassService compass;
    compass.SetEnabled(true);
    ASSERT_TRUE(compass.SetHeading(c.degrees, c.accuracy));
    EXPECT_FLOAT_EQ(compass.magneticHeading(), c.heading) << c.degrees;
    EXPECT_FLOAT_EQ(compass.headingAccuracy(), c.readAccuracy) << c.accuracy;
  }
  WebCompassService compass;
  compass.SetEnabled(true);
  compass.SetHeading(45, 5);
  EXPECT_FALSE(compass.SetHeading(kNaN, 5));
  EXPECT_FLOAT_EQ(compass.magneticHeading(), 45);
  compass.SetEnabled(false);
  EXPECT_EQ(compass.magneticHeading(), 0);
}

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// The rear camera looks out of the phone's back: held upright and facing north it looks north
// (+z), turned west (alpha 90) it looks west, lying flat it looks at the ground.
TEST(WebAR, TheCameraTurnsWithTheDeviceOrientation) {
  struct Case {
    double alpha, beta, gamma, screen;
    Vec3 forward, up;
  };
  for (const Case c : {Case{0, 90, 0, 0, {0, 0, 1}, {0, 1, 0}}, Case{90, 90, 0, 0, {-1, 0, 0}, {0, 1, 0}},
                       Case{270, 90, 0, 0, {1, 0, 0}, {0, 1, 0}}, Case{0, 0, 0, 0, {0, -1, 0}, {0, 0, 1}},
                       // Landscape, turned left: the screen's top is the phone's right edge.
                       Case{0, 0, -90, 90, {1, 0, 0}, {0, 1, 0}}}) {
    WebAR ar;
    ASSERT_TRUE(ar.SetDeviceOrientation(c.alpha, c.beta, c.gamma, c.screen));
    const std::string what = std::to_string(c.alpha) + " " + std::to_string(c.beta) + " " + std::to_string(c.gamma);
    ExpectNear(Forward(ar.cameraRotation()), c.forward, "forward at " + what);
    ExpectNear(Up(ar.cameraRotation()), c.up, "up at " + what);
    ExpectNear(ar.cameraPosition(), Vec3(0, WebAR::kCameraHeight, 0), "position at " + what);
  }
  WebAR ar;
  ar.SetDeviceOrientation(90, 90, 0, 0);
  EXPECT_FALSE(ar.SetDeviceOrientation(kNaN, 90, 0, 0));
  ExpectNear(Forward(ar.cameraRotation()), Vec3(-1, 0, 0), "after NaN");
}

// A picture seen stays where it was in the world while the phone turns away; the ground is one
// surface 1.4 m below the camera.
TEST(WebAR, PicturesStayInTheWorldAndTheGroundIsBelow) {
  WebAR ar;
  ar.SetDeviceOrientation(0, 90, 0, 0);
  ar.SetPictureSeen("Apteek", CameraRelativePose{Vec3(0.1f, 0, 0.6f), Quat(1, 0, 0, 0)});
  ar.SetDeviceOrientation(90, 90, 0, 0);
  ASSERT_EQ(ar.pictures().count("Apteek"), 1u);
  ExpectNear(ar.pictures().at("Apteek").position, Vec3(0.1f, WebAR::kCameraHeight, 0.6f), "picture");
  ar.SetPictureSeen("Kirikuaed");  // held half a metre in front, now to the west
  ExpectNear(ar.pictures().at("Kirikuaed").position, Vec3(-0.5f, WebAR::kCameraHeight, 0), "held picture");
  ar.SetPictureLost("Apteek");
  EXPECT_EQ(ar.pictures().count("Apteek"), 0u);
  ASSERT_EQ(ar.surfaces().size(), 1u);
  EXPECT_FLOAT_EQ(ar.cameraPosition().y - ar.surfaces()[0], 1.4f);
}

// A tap whose down and up came between two frames is a press in one frame and a lift in the
// next; positions are screen pixels from the bottom-left corner.
TEST(WebInput, PointerChangesBecomeOneTouchChangeAFrame) {
  WebInput input;
  input.SetScreen(390, 844, 3);
  EXPECT_FALSE(input.Pointer(PointerKind::Move, 1, 10, 10));  // a mouse hovering
  ASSERT_TRUE(input.Pointer(PointerKind::Down, 1, 100, 44));
  ASSERT_TRUE(input.Pointer(PointerKind::Up, 1, 100, 44));
  EXPECT_FALSE(input.Pointer(PointerKind::Up, 1, 100, 44));
  EXPECT_FALSE(input.Pointer(PointerKind::Down, 2, kNaN, 1));
  EXPECT_EQ(input.pending(), 2u);

  input.BeginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 300);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 2400);
  input.EndFrame();
  input.BeginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  input.EndFrame();
  input.BeginFrame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(input.pending(), 0u);

  // Two fingers change in the same frame (a pinch); a drag's moves come a frame each.
  input.Pointer(PointerKind::Down, 3, 100, 100);
  input.Pointer(PointerKind::Down, 4, 200, 200);
  input.Pointer(PointerKind::Move, 3, 90, 90);
  input.Pointer(PointerKind::Move, 3, 80, 80);
  input.BeginFrame();
  EXPECT_EQ(input.touchCount(), 2);
  input.EndFrame();
  input.BeginFrame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, -30);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Stationary);
  input.EndFrame();
  input.BeginFrame();
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 240);
}

// The page keeps exactly the files of the data folder that changed, once each.
TEST(WebStorage, ListsTheDataFolderFilesThatChanged) {
  const fs::path dir = test::MakeTempFolder("rada-web-storage-");
  {
    WebStorage storage(dir.string() + "/");
    const std::string save = dir.string() + "/store.json";
    storage.WriteAllText(save, "{}");
    storage.WriteAllText(save, R"({"a": 1})");
    fs::create_directories(dir / "sub");
    storage.WriteAllText((dir / "sub" / "x.json").string(), "x");
    storage.WriteAllText(dir.string() + "/old.json", "o");
    storage.Move(dir.string() + "/old.json", dir.string() + "/new.json");
    const std::vector<WebStorage::Change> want = {{"store.json", false}, {"old.json", true}, {"new.json", false}};
    EXPECT_EQ(storage.TakeChanges(), want);
    EXPECT_TRUE(storage.TakeChanges().empty());
    EXPECT_EQ(test::Read(dir / "store.json"), R"({"a": 1})");
    storage.Delete(save);
    EXPECT_EQ(storage.TakeChanges(), (std::vector<WebStorage::Change>{{"store.json", true}}));
  }
  fs::remove_all(dir);
}

TEST(WebCapture, ReadsTheRectangleThePageDrew) {
  WebCapture capture;
  RgbaImage out;
  std::string error;
  EXPECT_FALSE(capture.ReadPixels({0, 0, 1, 1}, out, error));
  EXPECT_EQ(error, "nothing has been rendered yet");
  // A 2 x 3 frame whose every pixel's red is its row (0 at the top), green its column.
  capture.SetDrawFrame([](int32_t w, int32_t h, uint8_t* rgba) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* p = rgba + (y * w + x) * 4;
        p[0] = static_cast<uint8_t>(y), p[1] = static_cast<uint8_t>(x), p[2] = 0, p[3] = 255;
      }
    }
    return true;
  });
  ASSERT_TRUE(capture.Render(2, 3));
  // The bottom row from the bottom-left corner is row 2 from the top.
  ASSERT_TRUE(capture.ReadPixels({1, 0, 1, 2}, out, error)) << error;
  ASSERT_EQ(out.pixels.size(), 8u);
  EXPECT_EQ(out.pixels[0], 1);  // the rectangle's top row: frame row 1
  EXPECT_EQ(out.pixels[1], 1);
  EXPECT_EQ(out.pixels[4], 2);
  EXPECT_FALSE(capture.ReadPixels({1, 0, 2, 1}, out, error));
  EXPECT_EQ(error, "the rectangle 1, 0, 2 x 1 leaves the 2 x 3 screen");
  std::vector<uint8_t> png;
  ASSERT_TRUE(capture.EncodeToPNG(out, png, error)) << error;
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // A page that cannot draw leaves nothing to read.
  capture.SetDrawFrame([](int32_t, int32_t, uint8_t*) { return false; });
  EXPECT_FALSE(capture.Render(2, 3));
  EXPECT_FALSE(capture.ReadPixels({0, 0, 1, 1}, out, error));
}

}  // namespace
}  // namespace rada
