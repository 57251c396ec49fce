/*
 * A latitude and longitude become a marker position on a map picture, by linear interpolation
 * between the coordinates of its two corners. Build wires the controller to a marker and a
 * switched-off compass, Fix writes a position straight into that compass and runs one frame, and
 * Where reads the marker's world position. Device and desktop runs follow different rules for
 * clamping, for repeated placing and for the source of the position, so each test picks its mode.
 */
#include <gtest/gtest.h>

#include "navigation/CompassBehaviour.h"
#include "navigation/UserPositionController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada::test {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

// The map picture spans world (0, 0) .. (1000, 800); its corners lie at these coordinates.
class Marker : public ::testing::Test {
 protected:
  // Corners hold latitude in x and longitude in y, while on the picture latitude runs up the y
  // axis and longitude along the x axis. The default box spans 0.02 degrees by 0.04.
  void Build(bool desktop, Vec2 leftBottom = {58.67f, 26.56f}, Vec2 rightTop = {58.69f, 26.60f}) {
    scene.SetDesktopTest(desktop);
    GameObject* mapObject = scene.CreateObject("MapPicture");
    auto* rect = mapObject->AddComponent<RectTransform>();
    rect->size = Vec2(1000, 800);
    mapObject->transform().SetPosition(Vec3(500, 400, 0));
    marker = scene.CreateObject("PlayerMarker", mapObject);
    GameObject* compassObject = scene.CreateObject("Compass");
    compass = compassObject->AddComponent<CompassBehaviour>();
    compass->SetEnabled(false);  // the test plays the compass
    controller = mapObject->AddComponent<UserPositionController>();
    controller->_playerPosMarker = marker;
    controller->_compass = compass;
    controller->_leftBottomCoordinates = leftBottom;
    controller->_rightTopCoordinates = rightTop;
    scene.FinishLoading();
  }
  void Fix(float latitude, float longitude) {
    // On a device the controller ignores the coordinates unless this flag is set.
    compass->startTracking = true;
    compass->latitude = latitude;
    compass->longitude = longitude;
    scene.Tick(kFrame);
  }
  Vec3 Where() const { return marker->transform().position(); }

  Scene scene;
  GameObject* marker = nullptr;
  CompassBehaviour* compass = nullptr;
  UserPositionController* controller = nullptr;
};

TEST_F(Marker, OnADeviceTheCornersMapToOneAndNinetyNinePercent) {
  Build(/*desktop=*/false);
  EXPECT_FALSE(marker->activeSelf());
  Fix(58.67f, 26.56f);
  EXPECT_TRUE(marker->activeSelf());
  // One percent of 1000 by 800 is (10, 8), and 99 percent is (990, 792). The margin comes from
  // clamping and not from squeezing the range, so a quarter up is still 0.25 * 800 = 200.
  EXPECT_NEAR(Where().x, 10, 0.05);
  EXPECT_NEAR(Where().y, 8, 0.05);
  Fix(58.69f, 26.60f);
  EXPECT_NEAR(Where().x, 990, 0.05);
  EXPECT_NEAR(Where().y, 792, 0.05);
  Fix(58.675f, 26.59f);  // a quarter up, three quarters across
  EXPECT_NEAR(Where().x, 750, 0.5);
  EXPECT_NEAR(Where().y, 200, 0.5);
}

TEST_F(Marker, OnADeviceAFarPositionStaysOnThePicture) {
  Build(false);
  Fix(58.80f, 26.40f);  // far north-west
  EXPECT_NEAR(Where().x, 10, 0.05);
  EXPECT_NEAR(Where().y, 792, 0.05);
}

TEST_F(Marker, DesktopRunsAreNotClampedAndFollowTheTestPosition) {
  Build(/*desktop=*/true);
  // (58.71 - 58.67) / 0.02 = 2, and twice the height of 800 is 1600, well outside the picture.
  Fix(58.71f, 26.58f);  // one box height north of the top edge
  EXPECT_NEAR(Where().y, 1600, 0.5);
  controller->testPosition = Vec2(58.68f, 26.58f);
  // With tracking off, a desktop run copies testPosition into the compass and then places the
  // marker from it, here in the middle of the box.
  compass->startTracking = false;
  scene.Tick(kFrame);
  EXPECT_EQ(compass->latitude, 58.68f);
  EXPECT_EQ(compass->longitude, 26.58f);
  EXPECT_NEAR(Where().x, 500, 0.5);
  EXPECT_NEAR(Where().y, 400, 0.5);
}

TEST_F(Marker, AZeroCoordinateIsNoFix) {
  Build(false);
  Fix(58.675f, 26.59f);
  const Vec3 placed = Where();
  // Either coordinate being 0 is enough to drop the whole fix. Otherwise the clamp would send the
  // marker to the edge of the picture.
  Fix(0, 26.59f);
  Fix(58.68f, 0);
  EXPECT_EQ(Where(), placed);
  EXPECT_EQ(controller->_latitude, 58.675f);
  EXPECT_EQ(controller->_longitude, 26.59f);
}

TEST_F(Marker, OnADevicePlacesOnlyOnChangeWhileADesktopRunPlacesEveryFrame) {
  Build(false);
  for (bool desktop : {false, true}) {
    SCOPED_TRACE(desktop ? "desktop" : "device");
    scene.SetDesktopTest(desktop);
    Fix(58.675f, 26.59f);
    // The marker is moved away by hand while the coordinates stay the same. On a device it remains
    // at (1, 2), as nothing changed; a desktop run puts it back.
    marker->transform().SetPosition(Vec3(1, 2, 0));
    scene.Tick(kFrame);
    EXPECT_EQ(Where() == Vec3(1, 2, 0), !desktop);
  }
}

TEST_F(Marker, WithoutTrackingTheMarkerKeepsItsPlaceAndStaysHiddenAfterReopening) {
  Build(false);
  Fix(58.675f, 26.59f);
  const Vec3 placed = Where();
  compass->startTracking = false;
  compass->latitude = 58.68f;
  scene.Tick(kFrame);
  EXPECT_EQ(Where(), placed);
  // Closing the map hides the marker, and reopening alone does not show it: that takes a tracked
  // fix.
  controller->gameObject()->SetActive(false);
  controller->gameObject()->SetActive(true);
  scene.Tick(kFrame);
  EXPECT_FALSE(marker->activeSelf());
  Fix(58.68f, 26.58f);
  EXPECT_TRUE(marker->activeSelf());
}

TEST_F(Marker, CornersWithoutSpanWarnOnceAndDoNotMoveTheMarker) {
  Build(false, {58.68f, 26.56f}, {58.68f, 26.60f});
  marker->transform().SetPosition(Vec3(5, 5, 0));
  // Each fix has a new latitude, so each one counts as a change and meets the zero span again. The
  // single warning therefore shows that the controller remembers having warned.
  for (int i = 0; i < 5; ++i) Fix(58.68f + 0.001f * i, 26.58f);
  EXPECT_EQ(Where(), Vec3(5, 5, 0));
  EXPECT_FALSE(marker->activeSelf());
  int warnings = 0;
  for (const LogLine& l : scene.log().lines()) warnings += l.level == LogLevel::Warning ? 1 : 0;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(scene.log().Contains(
      "Map corner coordinates of MapPicture span no area (latitude or longitude span is 0): the player marker is not "
      "placed"));
}

}  // namespace
}  // namespace rada::test
