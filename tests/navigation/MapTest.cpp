/*
 * Simulated touches, wheel steps and direct drag calls drive the map controller, and the results
 * are read back from the map's scale, position and corners. Input set by a test reaches the
 * controller only when Frame ticks the scene, so a step is always input first and frame second. A
 * pinch takes two frames, one to record the starting spread and one to compare the new spread with
 * it. It leaves both fingers down, so a test that wants a fresh gesture must lift them or change
 * their number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "navigation/MapController.h"
#include "platform/device/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada::test {
namespace {

constexpr float kFrame = 1.0f / 30.0f;
const Vec2 kCentre{540, 1170};  // the view's and the map's centre, screen pixels

class MapView : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.services().input = &input;
    // Starts switched off, so the multi-touch test proves that the controller turned it on.
    input.SetMultiTouchEnabled(false);
    // The reopening test closes the map through this parent, so the view goes inactive through the
    // hierarchy and not by its own flag.
    wrapper = scene.CreateObject("MapWrapper");
    view = scene.CreateObject("MapView", wrapper);
    view->AddComponent<RectTransform>()->size = Vec2(800, 800);
    view->transform().SetPosition(Vec3(kCentre, 0));
    GameObject* mapObject = scene.CreateObject("Map", view);
    map = mapObject->AddComponent<RectTransform>();
    map->size = Vec2(1000, 1000);
    controller = view->AddComponent<MapController>();
    controller->content = map;
    controller->_zoomLerpSpeed = 30;  // one 1/30 s frame reaches the target
    scene.FinishLoading();
    Frame();
  }

  // Replaces the whole set of touches. The index serves as the finger's id, so the first point
  // stays the same finger from call to call, and an empty list lifts every finger.
  void Fingers(std::vector<Vec2> points) {
    std::vector<Touch> touches;
    for (size_t i = 0; i < points.size(); ++i) touches.push_back(Touch{static_cast<int32_t>(i), points[i]});
    input.SetTouches(touches);
  }
  void Frame() {
    scene.Tick(kFrame);
    input.EndFrame();
  }
  // Pinch(100, 200) puts the fingers at x 490 and 590, then at 440 and 640: the spread ratio is 2
  // and the midpoint stays on kCentre.
  void Pinch(float fromSpread, float toSpread) {
    Fingers({kCentre - Vec2(fromSpread / 2, 0), kCentre + Vec2(fromSpread / 2, 0)});
    Frame();
    Fingers({kCentre - Vec2(toSpread / 2, 0), kCentre + Vec2(toSpread / 2, 0)});
    Frame();
  }
  float Scale() const { return map->transform().localScale().x; }
  // Where a screen point lies on the map, 0..1 across each axis.
  Vec2 MapFraction(Vec2 screen) const {
    Vec2 local;
    EXPECT_TRUE(ScreenPointToLocalPointInRectangle(*map, screen, local));
    // Local points count from the pivot, so adding it moves the origin to the lower left corner.
    // With size 1000 and pivot 0.5, a local x of 250 gives 0.25 + 0.5 = 0.75.
    return local / map->size + map->pivot;
  }
  // A one-finger pan of the map by `delta` screen pixels.
  Vec3 DragBy(Vec2 delta) {
    // The handlers are called directly and no frame runs in between, so whether the pan is blocked
    // depends on the touches the last Frame saw.
    const Vec3 before = map->transform().position();
    controller->OnBeginDrag(kCentre);
    controller->OnDrag(kCentre + delta);
    controller->OnEndDrag(kCentre + delta);
    return map->transform().position() - before;
  }

  Scene scene;
  SimInput input;
  GameObject* wrapper = nullptr;
  GameObject* view = nullptr;
  RectTransform* map = nullptr;
  MapController* controller = nullptr;
};

TEST_F(MapView, EnablingSwitchesMultiTouchOn) { EXPECT_TRUE(input.multiTouchEnabled()); }

TEST_F(MapView, SpreadingTwiceAsFarDoublesTheZoomWithinItsBounds) {
  Pinch(100, 200);
  Frame();
  EXPECT_FLOAT_EQ(Scale(), 2);
  // Twenty times the spread asks for far more than the upper bound, so the zoom stops at 10.
  Pinch(100, 2000);
  Frame();
  EXPECT_FLOAT_EQ(Scale(), 10);
  // Lifting the fingers ends the pinch. The next one then starts from zoom 10, and 400 to 10 asks
  // for 10 * 0.025 = 0.25, which is raised to the minimum of 1.
  Fingers({});
  Frame();
  Pinch(400, 10);
  Frame();
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(MapView, PanIsBlockedDuringAndAfterAPinchUntilEveryFingerIsUp) {
  EXPECT_EQ(DragBy({30, 0}), Vec3(30, 0, 0));
  Pinch(100, 150);
  EXPECT_EQ(DragBy({30, 0}), Vec3(0, 0, 0));
  Fingers({kCentre - Vec2(50, 0), kCentre + Vec2(50, 0), kCentre + Vec2(0, 80)});  // a third finger
  Frame();
  // The third finger ends the pinch, yet the pan stays blocked. The block has its own life and
  // clears only after a frame without touches, or the finger left over from a pinch would drag the
  // map.
  EXPECT_FALSE(controller->_isPinching);
  EXPECT_EQ(DragBy({30, 0}), Vec3(0, 0, 0));
  Fingers({kCentre});  // one finger left
  Frame();
  EXPECT_EQ(DragBy({30, 0}), Vec3(0, 0, 0));
  Fingers({});
  Frame();
  EXPECT_EQ(DragBy({0, 25}), Vec3(0, 25, 0));
}

// The first pinch reaches 2, and the third finger closes it. Had the old start been kept, the
// second pinch would give 1 * 1.5; a new start gives 2 * 1.5 = 3.
TEST_F(MapView, BackToTwoFingersStartsANewPinchFromTheCurrentZoom) {
  Pinch(100, 200);
  Frame();
  Fingers({kCentre - Vec2(50, 0), kCentre + Vec2(50, 0), kCentre + Vec2(0, 80)});
  Frame();
  Pinch(100, 150);  // 1.5 times the spread at the new start
  Frame();
  EXPECT_FLOAT_EQ(Scale(), 3);
}

TEST_F(MapView, WheelZoomsByItsFraction) {
  struct Case {
    float wheel, zoom;
  };
  // The wheel value is a fraction of the current zoom: 2 * (1 + 0.1) = 2.2 and 2 * (1 - 0.1) =
  // 1.8.
  for (const Case c : {Case{0.1f, 2.2f}, Case{-0.1f, 1.8f}}) {
    controller->_currentZoom = 2;
    Frame();
    input.SetMousePosition(kCentre);
    input.SetScroll(c.wheel);
    Frame();
    EXPECT_FLOAT_EQ(Scale(), c.zoom) << c.wheel;
  }
}

TEST_F(MapView, ZoomKeepsThePointUnderTheCursorOrFingersInPlace) {
  const Vec2 cursor = kCentre + Vec2(230, -140);
  const Vec2 before = MapFraction(cursor);
  input.SetMousePosition(cursor);
  input.SetScroll(1);
  Frame();
  ASSERT_FLOAT_EQ(Scale(), 2);
  EXPECT_NEAR(MapFraction(cursor).x, before.x, 1e-5);
  EXPECT_NEAR(MapFraction(cursor).y, before.y, 1e-5);

  const Vec2 centre = kCentre + Vec2(-100, 60);
  // Measured after the wheel zoom, because that zoom has already moved the map under this point.
  // The spread then grows from 80 to 120, so the zoom goes from 2 to 3.
  const Vec2 between = MapFraction(centre);
  Fingers({centre - Vec2(40, 0), centre + Vec2(40, 0)});
  Frame();
  Fingers({centre - Vec2(60, 0), centre + Vec2(60, 0)});
  Frame();
  Frame();
  ASSERT_FLOAT_EQ(Scale(), 3);
  EXPECT_NEAR(MapFraction(centre).x, between.x, 1e-5);
  EXPECT_NEAR(MapFraction(centre).y, between.y, 1e-5);
}

TEST_F(MapView, PivotMoveLeavesTheMapWhereItIsOnScreen) {
  // A scale other than 1 matters here: moving the pivot by 0.1 shifts a 1000 wide map by 0.1 *
  // 1000 * 1.7 = 170 pixels, and the position must make up for exactly that.
  map->transform().SetLocalScale(Vec3(1.7f));
  map->transform().SetLocalPosition(Vec3(33, -12, 0));
  Vec3 before[4], after[4];
  map->GetWorldCorners(before);
  MapController::SetPivot(map, Vec2(0.83f, 0.12f));
  map->GetWorldCorners(after);
  EXPECT_EQ(map->pivot, Vec2(0.83f, 0.12f));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(after[i].x, before[i].x, 1e-3) << i;
    EXPECT_NEAR(after[i].y, before[i].y, 1e-3) << i;
  }
  MapController::SetPivot(nullptr, Vec2(0, 0));  // no rectangle: nothing happens
}

TEST_F(MapView, ZeroLerpSpeedNeverScales) {
  controller->_zoomLerpSpeed = 0;
  Pinch(100, 300);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(Scale(), 1);
}

TEST_F(MapView, ReopeningResetsZoomAndMinimumAndTheViewsOwnPlace) {
  controller->_minZoom = 3;
  Pinch(100, 400);
  Frame();
  ASSERT_FLOAT_EQ(Scale(), 4);
  view->transform().SetPosition(Vec3(10, 20, 0));
  view->transform().SetLocalScale(Vec3(2));
  wrapper->SetActive(false);
  // The view's own place and scale are back as soon as it is closed, before any frame runs.
  EXPECT_EQ(view->transform().position(), Vec3(kCentre, 0));
  EXPECT_EQ(view->transform().localScale(), Vec3(1));
  wrapper->SetActive(true);
  EXPECT_EQ(controller->_minZoom, 1);
  Fingers({});
  // At speed 3 a 1/30 s frame covers a tenth of the remaining gap, so the scale goes from 4 to
  // about 3.7, and the 120 frames below shrink the rest far under 0.002.
  controller->_zoomLerpSpeed = 3;
  Frame();
  EXPECT_LT(Scale(), 4);  // it approaches 1 at the lerp speed
  EXPECT_GT(Scale(), 1);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NEAR(Scale(), 1, 0.002);
}

// With the bounds crossed, the maximum has the last word: 12 is not reached.
TEST_F(MapView, MinimumAboveMaximumStaysAtTheMaximum) {
  controller->_minZoom = 12;
  Pinch(100, 150);
  Frame();
  EXPECT_FLOAT_EQ(Scale(), 10);
}

// The starting spread is 0, so the ratio 100 / 0 has no usable value and the zoom must stay at 1.
TEST_F(MapView, FingersOnOneSpotDoNotBreakTheZoom) {
  Pinch(0, 100);
  Frame();
  EXPECT_FLOAT_EQ(Scale(), 1);
}

}  // namespace
}  // namespace rada::test
