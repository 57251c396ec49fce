// The walk over the scene that makes a frame's draw list: what it puts in the list, and where,
// read back as a backend reads it. Texts are measured with fixed advances (FixedMeasure).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "draw/FixedMeasure.h"
#include "platform/scene/ContentSprite.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "render/draw/CameraProjection.h"
#include "render/draw/DrawListBuilder.h"
#include "render/draw/DrawListReader.h"

namespace rada {
namespace {

// A portrait screen. Scene positions on the canvas count y up from the bottom and the draw list
// counts it down from the top, so many expected values below have the form kHeight - y.
constexpr int kWidth = 1080, kHeight = 2340;

// (a, b) is where the x axis goes, (c, d) where the y axis goes, and (e, f) is the shift.
Vec2 Apply(const Affine& m, float x, float y) { return Vec2(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f); }

// Multiplies a 3 x 3 matrix stored row by row with (x, y, 1). The result is not yet divided:
// callers divide x and y by z, and also check z itself.
Vec3 Times(const float* h, float x, float y) {
  return Vec3(h[0] * x + h[1] * y + h[2], h[3] * x + h[4] * y + h[5], h[6] * x + h[7] * y + h[8]);
}

// Four bytes to a pixel, all with the value 200, so a 4 x 4 picture holds 64 bytes. The width is
// widened before multiplying so that the product is not computed as an int. No file is read: the
// path is only a label that the tests expect to find again in the image table.
AssetRef<Sprite> Picture(int w, int h, std::string path) {
  auto s = std::make_shared<Sprite>();
  s->width = w, s->height = h;
  s->pixels.assign(static_cast<size_t>(w) * h * 4, 200);
  s->path = std::move(path);
  return s;
}

// Each test fills the scene under the canvas, calls FinishLoading, and then goes through Build,
// which draws into the one list and opens the one reader on it. The measure is declared before the
// builder because members are initialised in that order and the builder is made from it.
struct DrawListBuilderTest : ::testing::Test {
  Scene scene;
  FixedMeasure measure;
  DrawListBuilder builder{measure};
  DrawList list;
  CameraView view;
  GameObject* canvas = nullptr;

  DrawListBuilderTest() {
    canvas = scene.CreateObject("Canvas");
    canvas->SetTag("Canvas");
  }

  // The position is relative to the parent and marks the middle of the box: a child at (0, 0) sits
  // centred on its parent.
  GameObject* Element(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
    GameObject* o = scene.CreateObject(name, parent);
    o->transform().SetLocalPosition(Vec3(position, 0));
    o->AddComponent<RectTransform>()->size = size;
    return o;
  }

  struct Read {
    DrawOp op;
    DrawListReader::Command command;
  };
  // Every call writes the same list and reopens the same reader, so read strings and image entries
  // before building again. A failed Open is reported with EXPECT because gtest's ASSERT macros
  // need a function that returns void.
  std::vector<Read> Build() {
    builder.Build(scene, view, kWidth, kHeight, list);
    std::string error;
    EXPECT_TRUE(reader.Open(list.data(), list.size(), error)) << error;
    std::vector<Read> out;
    DrawListReader::Command c;
    while (reader.Next(c)) out.push_back({c.op, c});
    return out;
  }
  // Gives one string per laid-out line, in order. The characters are looked up through the reader,
  // so the command must come from the latest Build.
  std::vector<std::string> Runs(const DrawListReader::Command& c) const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < c.As<TextCmd>().lineCount; ++i) {
      const TextRun run = c.ItemAt<TextCmd, TextRun>(i);
      out.emplace_back(reader.String(run.text, run.length));
    }
    return out;
  }

  DrawListReader reader;
};

TEST_F(DrawListBuilderTest, APanelsTextIsBrokenPlacedAndFadedWithItsGroup) {
  // A panel 800 x 400 in the middle of the screen at half opacity, a text in its upper left.
  GameObject* panel = Element("Panel", canvas, {540, 1170}, {800, 400});
  panel->AddComponent<Image>()->color = Vec4(0.2f, 0.4f, 0.6f, 1);
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* label = Element("Label", panel, {0, 0}, {50, 100});
  Text* text = label->AddComponent<Text>();
  text->text = "aa bb cc";
  text->fontSize = 20;
  text->color = Vec4(1, 1, 0, 1);
  text->alignment = TextAnchor::UpperLeft;
  scene.FinishLoading();
  // Leaves out the camera backdrop, so the first command is the panel and the indices below hold.
  builder.options.cameraPicture = false;

  const std::vector<Read> cmds = Build();
  ASSERT_EQ(cmds.size(), 2u);
  ASSERT_EQ(cmds[0].op, DrawOp::Rect);
  const RectCmd rect = cmds[0].command.As<RectCmd>();
  EXPECT_FLOAT_EQ(rect.fill.a, 0.5f) << "the group's opacity multiplies the panel's";
  // The panel's corners on the screen: y runs down from the top.
  const Vec2 topLeft = Apply(rect.m, rect.x, rect.y + rect.height);
  // The left edge is 540 - 400 = 140. The top edge is 1170 + 200 = 1370 up from the bottom, which
  // is 2340 - 1370 = 970 down from the top.
  EXPECT_NEAR(topLeft.x, 140, 1e-3f);
  EXPECT_NEAR(topLeft.y, 970, 1e-3f);

  ASSERT_EQ(cmds[1].op, DrawOp::Text);
  // The space at the break stays at the end of the first line, so the runs joined together give
  // back the whole text.
  EXPECT_EQ(Runs(cmds[1].command), (std::vector<std::string>{"aa bb ", "cc"}));
  const TextCmd t = cmds[1].command.As<TextCmd>();
  // The label has no group of its own; its opacity of 1 is halved by the group on its parent.
  EXPECT_FLOAT_EQ(t.colour.a, 0.5f);
  EXPECT_FLOAT_EQ(t.size, 20);
  // The label's box: 50 x 100 round the panel's centre, so its top-left at (515, 1120).
  const TextRun second = cmds[1].command.ItemAt<TextCmd, TextRun>(1);
  const Vec2 at = Apply(t.m, second.x, second.baseline);
  EXPECT_NEAR(at.x, 515, 1e-3f);
  EXPECT_NEAR(at.y, 1120 + 24 + 16, 1e-3f) << "second line: one line height and the ascent down";

  // Unchanged texts are not measured again; a changed one is.
  const int measured = measure.layouts;
  Build();
  EXPECT_EQ(measure.layouts, measured);
  text->text = "aa";
  Build();
  EXPECT_EQ(measure.layouts, measured + 1);
}

TEST_F(DrawListBuilderTest, AScrollViewClipsItsContentAndATurnedElementKeepsItsTurn) {
  GameObject* window = Element("Map window", canvas, {540, 1500}, {900, 600});
  window->AddComponent<ScrollRect>();
  GameObject* map = Element("Map", window, {100, 0}, {2000, 2000});
  map->AddComponent<Image>()->sprite = Picture(4, 4, "/tour/map/village-map.png");
  GameObject* needle = Element("Needle", canvas, {540, 400}, {20, 300});
  needle->AddComponent<Image>()->color = Vec4(1, 0, 0, 1);
  needle->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
  scene.FinishLoading();
  builder.options.cameraPicture = false;
  builder.options.assetRoot = "/tour";

  const std::vector<Read> cmds = Build();
  // The window has no image and so adds only the clip pair. The needle is a sibling of the window,
  // not a child, so its rectangle has to come after the pop, or it would be cut to the map's
  // window.
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].op, DrawOp::ClipPush);
  EXPECT_EQ(cmds[1].op, DrawOp::Image);
  EXPECT_EQ(cmds[2].op, DrawOp::ClipPop);
  const ClipCmd clip = cmds[0].command.As<ClipCmd>();
  const Vec2 clipCorner = Apply(clip.m, clip.x, clip.y + clip.height);
  // The clip is the window's box and not the larger map's: left 540 - 450 = 90, top 2340 - 1500 -
  // 300 = 540.
  EXPECT_NEAR(clipCorner.x, 90, 1e-3f);
  EXPECT_NEAR(clipCorner.y, 2340 - 1500 - 300, 1e-3f);
  ImageEntry entry;
  ASSERT_TRUE(reader.Image(cmds[1].command.As<ImageCmd>().image, entry));
  EXPECT_EQ(reader.String(entry.path, entry.pathLength), "map/village-map.png");

  // A quarter turn counter-clockwise: the needle's length (local y) lies along the screen's x.
  ASSERT_EQ(cmds[3].op, DrawOp::Rect);
  const RectCmd n = cmds[3].command.As<RectCmd>();
  // Both points lie on the needle's centre line, x = 0, at the two ends of its local y. After the
  // turn the upper end is at 390 and the lower one at 690, both at the same height of 1940.
  const Vec2 tip = Apply(n.m, 0, n.y + n.height), tail = Apply(n.m, 0, n.y);
  EXPECT_NEAR(tip.x, 540 - 150, 1e-3f);
  EXPECT_NEAR(tip.y, 2340 - 400, 1e-3f);
  EXPECT_NEAR(tail.x, 540 + 150, 1e-3f);
}

TEST_F(DrawListBuilderTest, PicturePathsLoseTheTourFolderOnlyAtAFolderBoundary) {
  struct Case {
    const char* root;
    const char* path;
  };
  // "/tour/vil" is a prefix of the path as text but not as a folder; cutting there would leave
  // "lage/pictures/x.png". A slash at the end of the root changes nothing, and an empty root keeps
  // the full path.
  const Case cases[] = {{"/tour/village", "pictures/x.png"},
                        {"/tour/village/", "pictures/x.png"},
                        {"/tour/vil", "/tour/village/pictures/x.png"},
                        {"", "/tour/village/pictures/x.png"}};
  GameObject* icon = Element("Icon", canvas, {100, 100}, {50, 50});
  icon->AddComponent<Image>()->sprite = Picture(2, 2, "/tour/village/pictures/x.png");
  scene.FinishLoading();
  builder.options.cameraPicture = false;
  for (const Case& c : cases) {
    builder.options.assetRoot = c.root;
    // The sprite stays the same while the root changes, so the path has to be worked out again for
    // each list.
    Build();
    ImageEntry entry;
    ASSERT_TRUE(reader.Image(0, entry));
    EXPECT_EQ(reader.String(entry.path, entry.pathLength), c.path) << c.root;
  }
}

TEST_F(DrawListBuilderTest, ContentStandsWhereTheCameraProjectsItAndTheCameraPictureIsLeftOutOnAPhone) {
  GameObject* character = scene.CreateObject("Toots");
  character->transform().SetPosition(Vec3(0.4f, 0, 3));
  auto* content = character->AddComponent<ContentSprite>();
  content->sprite = Picture(32, 64, "pictures/toots.png");
  content->height = 1.6f;
  GameObject* speaker = scene.CreateObject("Speech");
  speaker->transform().SetPosition(Vec3(0, 2, 3));
  Text* line = speaker->AddComponent<Text>();
  // One unbroken word, so the wrapping has to split inside it.
  line->text = std::string(60, 'x');
  line->fontSize = 20;
  scene.FinishLoading();
  view.position = Vec3(0, 1.5f, 0);
  // Half a metre from the camera, against about three for the character, which is why its quad is
  // drawn later and on top.
  view.pictures.push_back(WorldPicture{"init", Vec3(0, 1.5f, 0.5f), Quat(1, 0, 0, 0), 0.21f, {}});

  std::vector<Read> cmds = Build();
  std::vector<DrawOp> ops;
  for (const Read& r : cmds) ops.push_back(r.op);
  // Backdrop, the held picture (nearer, so after the character) with its label, the bubble.
  const std::vector<DrawOp> desktop = {DrawOp::CameraBackdrop, DrawOp::Quad, DrawOp::Quad,
                                       DrawOp::Text,           DrawOp::Rect, DrawOp::Text};
  EXPECT_EQ(ops, desktop);

  const QuadCmd q = cmds[1].command.As<QuadCmd>();
  const CameraProjection projection(view, kWidth, kHeight);
  // The picture's bottom middle is the character's feet; its top middle 1.6 m above them.
  for (auto [u, v, world] : {std::tuple{0.5f, 1.0f, Vec3(0.4f, 0, 3)}, std::tuple{0.5f, 0.0f, Vec3(0.4f, 1.6f, 3)}}) {
    // v runs down the picture, 0 at its top and 1 at the feet. The undivided z must be the depth
    // of the point, which is what makes the perspective right across the quad.
    const Vec3 s = Times(q.toScreen, u, v);
    const Vec3 expected = projection.Project(world);
    EXPECT_NEAR(s.x / s.z, expected.x, 0.05f);
    EXPECT_NEAR(s.y / s.z, expected.y, 0.05f);
    EXPECT_NEAR(s.z, expected.z, 1e-4f);
    // And back: that screen point sees the same picture point, at the same depth.
    const Vec3 t = Times(q.toTexture, s.x / s.z, s.y / s.z);
    // On the way back z is one over the depth, so a depth of 3 gives about 0.333.
    EXPECT_NEAR(t.x / t.z, u, 1e-3f);
    EXPECT_NEAR(t.y / t.z, v, 1e-3f);
    EXPECT_NEAR(1 / t.z, expected.z, 1e-3f);
    // Since this z grows as a point comes nearer, maxW is an upper limit: anything above it lies
    // too close to the camera.
    EXPECT_GT(q.maxW, t.z) << "farther than the near bound";
  }
  // The rows must cover the character from its top to its feet; a narrower range would cut part of
  // it off.
  EXPECT_LE(q.rowFrom, projection.Project(Vec3(0.4f, 1.6f, 3)).y);
  EXPECT_GE(q.rowTo, projection.Project(Vec3(0.4f, 0, 3)).y);

  // The bubble's text wraps at 760 pixels: 50 letters of 15 to a line.
  const std::vector<std::string> runs = Runs(cmds[5].command);
  // A 51st letter would need 765 pixels, so the other 10 letters go to the second line.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].size(), 50u);
  EXPECT_EQ(cmds[4].command.As<RectCmd>().radius, 28);

  // This option alone takes away the backdrop, the held picture and its label, although the view
  // still lists that picture. The character and the bubble stay in the same order.
  builder.options.cameraPicture = false;
  cmds = Build();
  ops.clear();
  for (const Read& r : cmds) ops.push_back(r.op);
  const std::vector<DrawOp> phone = {DrawOp::Quad, DrawOp::Rect, DrawOp::Text};
  EXPECT_EQ(ops, phone);
}

}  // namespace
}  // namespace rada
