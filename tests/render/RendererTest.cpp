// Frames the renderer draws, checked by what they must show: colours sampled where an element
// lies, against what lies around it; no golden pictures, so a font update breaks nothing.

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/ContentSprite.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "render/Renderer.h"

namespace rada {
namespace {

struct Rgb {
  int r, g, b;
};

bool Near(Rgb a, Rgb b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

AssetRef<Sprite> SolidSprite(int w, int h, Rgb c, int alpha = 255) {
  auto s = std::make_shared<Sprite>();
  s->width = w;
  s->height = h;
  s->pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < s->pixels.size(); i += 4) {
    s->pixels[i] = static_cast<uint8_t>(c.r);
    s->pixels[i + 1] = static_cast<uint8_t>(c.g);
    s->pixels[i + 2] = static_cast<uint8_t>(c.b);
    s->pixels[i + 3] = static_cast<uint8_t>(alpha);
  }
  return s;
}

constexpr Rgb kPanel{20, 40, 120};  // the panel's colour
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kInk{255, 230, 0};  // the text's colour: found nowhere in sky or ground

// A canvas with one panel in the middle of the screen and a yellow text on it.
struct RendererTest : ::testing::Test {
  Scene scene;
  Renderer renderer;
  CameraView view;
  RgbaImage frame;
  GameObject* canvas = nullptr;
  GameObject* panel = nullptr;
  GameObject* label = nullptr;
  Text* text = nullptr;

  RendererTest() {
    canvas = scene.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    panel = Element("Panel", canvas, {540, 1170}, {800, 400});
    panel->AddComponent<Image>()->color = Vec4(kPanel.r / 255.0f, kPanel.g / 255.0f, kPanel.b / 255.0f, 1);
    label = Element("Label", panel, {0, 0}, {760, 360});
    text = label->AddComponent<Text>();
    text->text = "Järgmine sihtpunkt: Õpetaja Lauri tuba";
    text->fontSize = 40;
    text->color = Vec4(1, 230 / 255.0f, 0, 1);
    scene.FinishLoading();
  }

  GameObject* Element(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
    GameObject* o = scene.CreateObject(name, parent);
    o->transform().SetLocalPosition(Vec3(position, 0));
    o->AddComponent<RectTransform>()->size = size;
    return o;
  }

  void Draw() {
    renderer.Render(scene, view);
    renderer.ReadFrame(frame);
  }
  // Screen pixels from the top-left corner.
  Rgb At(int x, int y) const {
    const uint8_t* p = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  }
  // Pixels of the box (top-left x0, y0 to x1, y1) near a colour.
  int Count(int x0, int y0, int x1, int y1, Rgb c, int tolerance = 12) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Near(At(x, y), c, tolerance) ? 1 : 0;
    }
    return n;
  }
};

TEST_F(RendererTest, FrameIsTheOpaquePortraitScreen) {
  Draw();
  EXPECT_EQ(frame.width, 1080);
  EXPECT_EQ(frame.height, 2340);
  bool opaque = true;
  for (size_t i = 3; i < frame.pixels.size(); i += 4) opaque = opaque && frame.pixels[i] == 255;
  EXPECT_TRUE(opaque);
}

TEST_F(RendererTest, TextShowsInsideItsRectangleOnThePanel) {
  Draw();
  // The panel spans x 140..940, y (from the top) 970..1370; the text sits in its middle.
  EXPECT_TRUE(Near(At(160, 990), kPanel));
  EXPECT_GT(Count(160, 1130, 920, 1210, kInk, 60), 500) << "glyphs in the text's line";
  EXPECT_EQ(Count(160, 980, 920, 1060, kInk, 60), 0) << "no glyph above the line";
  EXPECT_EQ(Count(0, 0, 1080, 900, kInk, 60), 0) << "no glyph outside the panel";
}

TEST_F(RendererTest, HiddenAndTransparentElementsDrawNothing) {
  struct Case {
    const char* name;
    bool active;
    float groupAlpha;
    bool panelShows;
  };
  const Case cases[] = {
      {"shown", true, 1, true},
      {"panel inactive", false, 1, false},
      {"canvas group alpha 0", true, 0, false},
  };
  auto* group = canvas->AddComponent<CanvasGroup>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel->SetActive(c.active);
    group->alpha = c.groupAlpha;
    Draw();
    EXPECT_EQ(Near(At(540, 990), kPanel), c.panelShows);
    EXPECT_EQ(Count(160, 1130, 920, 1210, kInk, 60) > 0, c.panelShows);
  }
}

TEST_F(RendererTest, CanvasGroupAlphaMultipliesDownTheTree) {
  Draw();
  const Rgb behind = [&] {
    panel->SetActive(false);
    Draw();
    const Rgb b = At(540, 990);
    panel->SetActive(true);
    return b;
  }();
  canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Draw();
  // A quarter of the panel over three quarters of what lies behind it.
  const Rgb expected{(kPanel.r + 3 * behind.r) / 4, (kPanel.g + 3 * behind.g) / 4, (kPanel.b + 3 * behind.b) / 4};
  EXPECT_TRUE(Near(At(540, 990), expected, 6));
}

TEST_F(RendererTest, LongLinesWrapInsideTheRectangleOrRunPastIt) {
  text->text = "Kui tegevus jääb toppama, alusta seda uuesti. Kui jaam ei sobi, jäta see vahele.";
  text->alignment = TextAnchor::UpperLeft;
  label->GetComponent<RectTransform>()->size = Vec2(400, 360);
  // The label spans x 340..740, y 990..1350 from the top.
  Draw();
  EXPECT_GT(Count(340, 1100, 740, 1350, kInk, 60), 200) << "later lines below the first";
  EXPECT_EQ(Count(760, 980, 940, 1360, kInk, 60), 0) << "nothing right of the rectangle";
  text->wrap = false;
  Draw();
  EXPECT_GT(Count(760, 990, 940, 1060, kInk, 60), 50) << "one line, past the right edge";
  EXPECT_EQ(Count(340, 1100, 740, 1350, kInk, 60), 0);
}

TEST_F(RendererTest, ExplicitLineBreaksStartNewLines) {
  text->text = "Tere\nÕhtu\nÜlo";
  text->alignment = TextAnchor::UpperCenter;
  Draw();
  // Three lines of 40-pixel type from the rectangle's top (y 990).
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    const int top = 990 + line * 47;
    EXPECT_GT(Count(400, top, 680, top + 47, kInk, 60), 50);
  }
  EXPECT_EQ(Count(400, 990 + 3 * 47 + 4, 680, 1350, kInk, 60), 0);
}

TEST_F(RendererTest, NeedleTurnsWithItsRotation) {
  panel->SetActive(false);
  GameObject* needle = Element("Needle", canvas, {540, 1170}, {40, 400});
  needle->AddComponent<Image>()->color = Vec4(1, 0, 1, 1);
  Draw();
  EXPECT_TRUE(Near(At(540, 1000), kMagenta));
  EXPECT_FALSE(Near(At(700, 1170), kMagenta));
  needle->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
  Draw();
  EXPECT_FALSE(Near(At(540, 1000), kMagenta));
  EXPECT_TRUE(Near(At(700, 1170), kMagenta));
}

TEST_F(RendererTest, ScrollViewShowsItsContentOnlyInsideItself) {
  panel->SetActive(false);
  GameObject* window = Element("Window", canvas, {540, 1170}, {400, 400});
  window->AddComponent<ScrollRect>();
  GameObject* map = Element("Map", window, {0, 0}, {1000, 1000});
  map->AddComponent<Image>()->sprite = SolidSprite(4, 4, kMagenta);
  Draw();
  EXPECT_TRUE(Near(At(540, 1170), kMagenta));
  EXPECT_TRUE(Near(At(345, 975), kMagenta));
  EXPECT_FALSE(Near(At(330, 1170), kMagenta));
  EXPECT_FALSE(Near(At(540, 950), kMagenta));
}

TEST_F(RendererTest, HeldPictureFillsTheMiddleOfTheView) {
  panel->SetActive(false);
  WorldPicture picture;
  picture.name = "Kirikuaed";
  picture.position = view.position + Vec3(0, 0, 0.5f);
  picture.rotation = EulerToQuat(Vec3(0, 180, 0));  // facing the camera
  picture.width = 0.21f;
  picture.image = SolidSprite(64, 48, Rgb{240, 130, 20});
  view.pictures.push_back(picture);
  Draw();
  EXPECT_TRUE(Near(At(540, 1170), Rgb{240, 130, 20}));
  // Half a metre away a 21 cm picture spans about 20 degrees of the 60-degree view, so the
  // screen's edges still show the world.
  EXPECT_FALSE(Near(At(540, 200), Rgb{240, 130, 20}, 40));
  EXPECT_FALSE(Near(At(20, 1170), Rgb{240, 130, 20}, 40));
}

TEST_F(RendererTest, PlacedCharacterStandsAtItsProjectedPointAndNotBehindTheCamera) {
  panel->SetActive(false);
  GameObject* character = scene.CreateObject("Toots");
  character->transform().SetPosition(Vec3(1, 0, 4));
  auto* content = character->AddComponent<ContentSprite>();
  content->sprite = SolidSprite(8, 16, kMagenta);
  content->height = 1.6f;
  struct Case {
    const char* name;
    Vec3 turn;  // the camera's Euler angles
    bool seen;
  };
  const Case cases[] = {{"ahead", Vec3(0, 0, 0), true}, {"behind the camera", Vec3(0, 180, 0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.rotation = EulerToQuat(c.turn);
    Draw();
    const Vec3 p = renderer.Project(view, Vec3(1, 0.8f, 4));  // the picture's middle
    const int magenta = Count(0, 0, 1080, 2340, kMagenta);
    EXPECT_EQ(magenta > 0, c.seen);
    if (c.seen) {
      EXPECT_TRUE(Near(At(static_cast<int>(p.x), static_cast<int>(p.y)), kMagenta));
      // 1.6 m at about 4.1 m: some 22 of the 60 degrees of view, so roughly 860 pixels tall.
      EXPECT_NEAR(Count(static_cast<int>(p.x), 0, static_cast<int>(p.x) + 1, 2340, kMagenta), 860, 60);
    }
  }
}

// A phone held upright at eye height (1.5 m, level) sees a tall person 3 m ahead from the soles
// to the top of the head, with sky above the head and ground below the feet.
TEST_F(RendererTest, ATallFigureThreeMetresAheadFitsALevelCameraAtEyeHeight) {
  panel->SetActive(false);
  GameObject* character = scene.CreateObject("Köster");
  character->transform().SetPosition(Vec3(0, 0, 3));
  auto* content = character->AddComponent<ContentSprite>();
  content->sprite = SolidSprite(8, 16, kMagenta);
  content->height = 1.9f;
  Draw();
  int top = -1, bottom = -1;
  for (int y = 0; y < 2340; ++y) {
    if (!Near(At(540, y), kMagenta)) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  ASSERT_GE(top, 0);
  EXPECT_GT(top, 150) << "the head reaches the top buttons";
  EXPECT_LT(bottom, 2339 - 50) << "the feet leave the screen";
  const Rgb sky = At(540, top - 20), ground = At(540, bottom + 20);
  EXPECT_GT(sky.b, sky.r + 20);
  EXPECT_GT(ground.g, ground.b);
  // 1.9 m at 3 m: about 32 of the 60 degrees of view, some 1280 pixels.
  EXPECT_NEAR(bottom - top, 1280, 80);
}

TEST_F(RendererTest, ContentWithoutPictureShowsALabelledPlaceholder) {
  panel->SetActive(false);
  GameObject* thing = scene.CreateObject("Kaotatud võti");
  thing->transform().SetPosition(Vec3(0, 0, 3));
  thing->AddComponent<ContentSprite>();
  Draw();
  const Vec3 p = renderer.Project(view, Vec3(0, 0.8f, 3));
  const Rgb placeholder{140, 153, 184};
  EXPECT_TRUE(Near(At(static_cast<int>(p.x) + 150, static_cast<int>(p.y) + 200), placeholder, 20));
  // The label: dark letters over the placeholder's middle.
  EXPECT_GT(Count(static_cast<int>(p.x) - 200, static_cast<int>(p.y) - 60, static_cast<int>(p.x) + 200,
                  static_cast<int>(p.y) + 60, Rgb{25, 25, 30}, 40),
            100);
}

TEST_F(RendererTest, ReadPixelsCountsRowsUpFromTheBottom) {
  std::string error;
  RgbaImage out;
  EXPECT_FALSE(renderer.ReadPixels(PixelRect{0, 0, 10, 10}, out, error));
  EXPECT_EQ(error, "nothing has been rendered yet");
  Draw();
  // The panel's lower-left quarter, in screen coordinates with y up: x 140.., y 970.. from the
  // bottom.
  ASSERT_TRUE(renderer.ReadPixels(PixelRect{150, 980, 100, 40}, out, error)) << error;
  EXPECT_EQ(out.width, 100);
  EXPECT_EQ(out.height, 40);
  EXPECT_EQ(out.pixels.size(), 100u * 40 * 4);
  EXPECT_TRUE(Near(Rgb{out.pixels[0], out.pixels[1], out.pixels[2]}, kPanel));
  EXPECT_FALSE(renderer.ReadPixels(PixelRect{1000, 0, 100, 10}, out, error));
  EXPECT_EQ(error, "the rectangle 1000, 0, 100 x 10 leaves the 1080 x 2340 screen");
}

}  // namespace
}  // namespace rada

namespace rada {
namespace {

TEST_F(RendererTest, OutlineFramesTheRectangleInItsColour) {
  auto* outline = panel->AddComponent<Outline>();
  outline->effectDistance = Vec2(6, -6);
  for (Vec4 colour : {Vec4(1, 0, 0, 1), Vec4(0, 1, 0, 1)}) {
    outline->effectColor = colour;
    Draw();
    const Rgb expected{static_cast<int>(colour.r * 255), static_cast<int>(colour.g * 255), 0};
    // The frame lies just outside the panel: its left edge is x 140, its top edge y 970 from the top.
    EXPECT_TRUE(Near(At(137, 1170), expected));
    EXPECT_TRUE(Near(At(540, 967), expected));
    EXPECT_TRUE(Near(At(160, 1000), kPanel));
  }
}

}  // namespace
}  // namespace rada
