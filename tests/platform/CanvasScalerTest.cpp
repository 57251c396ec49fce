// The canvas scaler: a canvas laid out for one screen on screens of other sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/device/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {
namespace {

struct ScaleCase {
  const char* what;
  Vec2 screen;
  Vec2 reference;
  ScreenMatchMode mode;
  float match;
  float expected;
};

TEST(CanvasScalerScale, FollowsTheWidthTheHeightOrABlendOfThem) {
  const Vec2 ref(1080, 2340);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ScaleCase cases[] = {
      {"the layout's screen, width", ref, ref, ScreenMatchMode::MatchWidthOrHeight, 0, 1},
      {"the layout's screen, blend", ref, ref, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1},
      {"the layout's screen, expand", ref, ref, ScreenMatchMode::Expand, 0, 1},
      {"the layout's screen, shrink", ref, ref, ScreenMatchMode::Shrink, 0, 1},
      {"small phone, width", {720, 1600}, ref, ScreenMatchMode::MatchWidthOrHeight, 0, 720.0f / 1080},
      {"small phone, height", {720, 1600}, ref, ScreenMatchMode::MatchWidthOrHeight, 1, 1600.0f / 2340},
      {"small phone, halfway",
       {720, 1600},
       ref,
       ScreenMatchMode::MatchWidthOrHeight,
       0.5f,
       std::sqrt(720.0f / 1080 * 1600.0f / 2340)},
      {"small phone, expand: the narrower side", {720, 1600}, ref, ScreenMatchMode::Expand, 0, 720.0f / 1080},
      {"small phone, shrink: the wider side", {720, 1600}, ref, ScreenMatchMode::Shrink, 0, 1600.0f / 2340},
      {"16:9, expand keeps it all in", {1080, 1920}, ref, ScreenMatchMode::Expand, 0, 1920.0f / 2340},
      // Twice as wide and half as high, met halfway on a log scale: no scale at all.
      {"log blend", {2160, 1170}, ref, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1},
      {"match above 1 is the height", {720, 1600}, ref, ScreenMatchMode::MatchWidthOrHeight, 7, 1600.0f / 2340},
      {"match NaN is the width", {720, 1600}, ref, ScreenMatchMode::MatchWidthOrHeight, nan, 720.0f / 1080},
      {"no screen", {0, 1600}, ref, ScreenMatchMode::Expand, 0, 1},
      {"no reference", {720, 1600}, {0, 0}, ScreenMatchMode::Expand, 0, 1},
      {"NaN screen", {nan, 1600}, ref, ScreenMatchMode::Shrink, 0, 1},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_NEAR(CanvasScaler::ScaleFor(c.screen, c.reference, c.mode, c.match), c.expected, 1e-5f) << c.what;
  }
  // Exactly 1 on the layout's own screen, so nothing of it moves there.
  EXPECT_EQ(CanvasScaler::ScaleFor(ref, ref, ScreenMatchMode::MatchWidthOrHeight, 0.3f), 1.0f);
}

// A HUD laid out for 1080 x 2340: a help button hugging the top-left corner, a panel in the
// middle, a top bar with an icon at its right end that hugs the top-right corner.
struct CanvasFixture : ::testing::Test {
  Scene scene;
  SimScreen screen;
  GameObject* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
  RectTransform* help = nullptr;
  RectTransform* panel = nullptr;
  RectTransform* bar = nullptr;
  RectTransform* icon = nullptr;
  int presses = 0;

  void SetUp() override {
    scene.services().screen = &screen;
    canvas = scene.CreateObject("Canvas");
    scaler = canvas->AddComponent<CanvasScaler>();
    scaler->screenMatchMode = ScreenMatchMode::Expand;
    help = Element("Help", {100, 2240}, {160, 80}, Vec2(0, 1), canvas);
    help->gameObject()->AddComponent<Button>()->AddListener([this] { ++presses; });
    panel = Element("Panel", {540, 1170}, {1000, 330}, std::nullopt, canvas);
    bar = Element("Bar", {540, 2100}, {1080, 100}, Vec2(0.5f, 1), canvas);
    icon = Element("Icon", {400, 0}, {80, 80}, Vec2(1, 1), bar->gameObject());
    scene.FinishLoading();
  }

  RectTransform* Element(const std::string& name, Vec2 at, Vec2 size, std::optional<Vec2> anchor, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    o->transform().SetLocalPosition(Vec3(at, 0));
    auto* r = o->AddComponent<RectTransform>();
    r->size = size;
    r->anchor = anchor;
    return r;
  }

  static Vec2 At(const RectTransform* r) {
    const Vec3 p = r->transform().position();
    return Vec2(p.x, p.y);
  }
  void Resize(int32_t w, int32_t h) {
    screen.SetSize(w, h);
    scene.Tick(0.25f);
  }
};

TEST_F(CanvasFixture, ElementsLieWhereTheScaledLayoutPutsThemAndAnchoredOnesKeepToTheirEdge) {
  struct Size {
    int32_t w, h;
  };
  // The layout's own, taller, smaller, much larger, and wider than the layout.
  for (const Size z : {Size{1080, 2340}, Size{1170, 2532}, Size{720, 1600}, Size{1440, 3200}, Size{1620, 2340}}) {
    Resize(z.w, z.h);
    const Vec2 px(static_cast<float>(z.w), static_cast<float>(z.h));
    const float s = std::min(px.x / 1080, px.y / 2340);
    const Vec2 room = px / s - Vec2(1080, 2340);
    // The layout's rectangle, centred on the screen.
    const Vec2 origin = (px - Vec2(1080, 2340) * s) * 0.5f;
    auto expect = [&](const RectTransform* r, Vec2 laidOut, Vec2 anchor, const char* what) {
      const Vec2 want = origin + (laidOut + (anchor - Vec2(0.5f)) * room) * s;
      EXPECT_NEAR(At(r).x, want.x, 0.01f) << what << " on " << z.w << " x " << z.h;
      EXPECT_NEAR(At(r).y, want.y, 0.01f) << what << " on " << z.w << " x " << z.h;
    };
    EXPECT_NEAR(scaler->scaleFactor(), s, 1e-6f);
    expect(help, {100, 2240}, {0, 1}, "help button");
    expect(panel, {540, 1170}, {0.5f, 0.5f}, "panel");
    expect(bar, {540, 2100}, {0.5f, 1}, "bar");
    // Moved by its own anchor only, not once more by its bar's.
    expect(icon, {940, 2100}, {1, 1}, "icon on the bar");
    // The help button's top-left corner keeps its 20 x 60 layout units from the screen's.
    Vec3 corners[4];
    help->GetWorldCorners(corners);
    EXPECT_NEAR(corners[1].x, 20 * s, 0.01f) << z.w << " x " << z.h;
    EXPECT_NEAR(px.y - corners[1].y, 60 * s, 0.01f) << z.w << " x " << z.h;
    // A finger where the button is drawn reaches it.
    const Vec2 middle = At(help);
    EXPECT_EQ(PointerEvents::ElementAt(scene, middle), help->gameObject()) << z.w << " x " << z.h;
  }
}

TEST_F(CanvasFixture, AScreenChangeMovesAnchoredElementsByTheChangeOnly) {
  Resize(720, 1600);
  // The game moves the help button 10 units to the right on the small screen...
  help->SetAnchoredPosition(help->anchoredPosition() + Vec2(10, 0));
  Resize(1440, 3200);
  Resize(1080, 2340);
  // ...and back on the layout's screen it stands 10 units right of its place, not anywhere else.
  EXPECT_NEAR(At(help).x, 110, 1e-3f);
  EXPECT_NEAR(At(help).y, 2240, 1e-3f);
  EXPECT_NEAR(At(icon).x, 940, 1e-3f);
  EXPECT_NEAR(At(icon).y, 2100, 1e-3f);
}

TEST_F(CanvasFixture, ATapWhereTheButtonIsDrawnPressesIt) {
  Resize(720, 1600);
  PointerEvents pointer;
  pointer.Down(scene, 1, At(help));
  scene.Tick(0.25f);
  pointer.Up(scene, 1, At(help));
  scene.Tick(0.25f);
  EXPECT_EQ(presses, 1);
  // Where the layout had it, on this screen there is nothing.
  pointer.Down(scene, 2, Vec2(100, 2240));
  scene.Tick(0.25f);
  pointer.Up(scene, 2, Vec2(100, 2240));
  scene.Tick(0.25f);
  EXPECT_EQ(presses, 1);
}

TEST_F(CanvasFixture, ACanvasWithARectangleOfItsOwnIsTheWholeScreenFromTheFrameItIsMade) {
  GameObject* page = scene.CreateTemplate("Page");
  page->transform().SetLocalPosition(Vec3(540, 1170, 0));
  page->AddComponent<RectTransform>()->size = Vec2(1080, 2340);
  page->AddComponent<CanvasScaler>()->screenMatchMode = ScreenMatchMode::Expand;
  GameObject* title = scene.CreateObject("Title", page);
  title->transform().SetLocalPosition(Vec3(0, 600, 0));
  title->AddComponent<RectTransform>();
  for (const auto& [w, h] : {std::pair{1080, 2340}, std::pair{720, 1600}, std::pair{1170, 2532}}) {
    Resize(w, h);
    // Made during a frame and drawn at its end: right at once, before any step of its own.
    GameObject* made = scene.Instantiate(*page);
    Vec3 c[4];
    made->GetComponent<RectTransform>()->GetWorldCorners(c);
    const auto W = static_cast<float>(w), H = static_cast<float>(h);
    EXPECT_NEAR(c[0].x, 0, 0.01f);
    EXPECT_NEAR(c[0].y, 0, 0.01f);
    EXPECT_NEAR(c[2].x, W, 0.01f) << w << " x " << h;
    EXPECT_NEAR(c[2].y, H, 0.01f) << w << " x " << h;
    // Its contents keep their place from its middle, in layout units.
    const float s = std::min(W / 1080, H / 2340);
    const Vec3 t = made->children()[0]->transform().position();
    EXPECT_NEAR(t.y, H / 2 + 600 * s, 0.01f) << w << " x " << h;
    scene.Destroy(made);
  }
}

TEST_F(CanvasFixture, AnAnchoredElementMadeLaterKeepsToItsEdgeFromTheNextFrame) {
  Resize(720, 1600);
  RectTransform* late = Element("Late", {100, 2240}, {160, 80}, Vec2(0, 1), canvas);
  scene.Tick(0.25f);
  EXPECT_NEAR(At(late).x, At(help).x, 1e-3f);
  EXPECT_NEAR(At(late).y, At(help).y, 1e-3f);
}

TEST_F(CanvasFixture, ACanvasBelowAMovingObjectStaysOnTheScreen) {
  GameObject* page = scene.CreateTemplate("Board");
  page->transform().SetLocalPosition(Vec3(540, 1170, 0));
  page->AddComponent<RectTransform>()->size = Vec2(1080, 2340);
  page->AddComponent<CanvasScaler>()->screenMatchMode = ScreenMatchMode::Expand;
  // The station's content the board is put on, which its anchor moves and turns.
  GameObject* content = scene.CreateObject("Content");
  Resize(720, 1600);
  GameObject* board = scene.Instantiate(*page);
  board->SetParent(content, /*keepWorldPose=*/true);
  content->transform().SetPosition(Vec3(0.3f, -1.2f, 2.5f));
  content->transform().SetEulerAngles(Vec3(0, 30, 0));
  scene.Tick(0.25f);
  Vec3 c[4];
  board->GetComponent<RectTransform>()->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 0, 0.01f);
  EXPECT_NEAR(c[0].y, 0, 0.01f);
  EXPECT_NEAR(c[2].x, 720, 0.01f);
  EXPECT_NEAR(c[2].y, 1600, 0.01f);
}

TEST(CanvasScalerWithoutScreen, LeavesTheCanvasAsLaidOut) {
  Scene scene;
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->transform().SetLocalPosition(Vec3(5, 7, 0));
  canvas->AddComponent<CanvasScaler>();
  GameObject* button = scene.CreateObject("Button", canvas);
  button->transform().SetLocalPosition(Vec3(100, 2240, 0));
  button->AddComponent<RectTransform>()->anchor = Vec2(0, 1);
  scene.FinishLoading();
  scene.Tick(0.25f);
  EXPECT_EQ(canvas->transform().position(), Vec3(5, 7, 0));
  EXPECT_EQ(canvas->transform().localScale(), Vec3(1));
  EXPECT_EQ(button->transform().position(), Vec3(105, 2247, 0));
}

}  // namespace
}  // namespace rada
