// The demo tour's screen as a player sees it: the pictures `rada shot` writes at moments of the
// demo walk, checked by colours sampled where the demo's layout puts things (no golden pictures).

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
constexpr int kWidth = 1080, kHeight = 2340;
// Screen rows from the top: the help and map buttons take the rows above this one.
constexpr int kTopButtonsEnd = 150;

struct Rgb {
  int r, g, b;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  Rgb At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  }
  // The share (0 to 1) of the box's pixels (x0, y0 to x1, y1 from the top-left) that pass.
  template <class Test>
  double Share(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
    }
    return static_cast<double>(n) / ((x1 - x0) * (y1 - y0));
  }
};

Picture Load(const fs::path& file) {
  Picture out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return Picture{};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The demo characters' figure (pictures/joosep_figure.png): face, coat and trousers.
constexpr Rgb kFace{240, 200, 170};
constexpr Rgb kTrousers{40, 40, 40};
// The next station's panel (tour.json).
constexpr Rgb kPanel{244, 244, 240};

// The demo walk's screen at a moment, as `rada shot` draws it.
struct DemoScreenTest : ::testing::Test {
  fs::path dir = test::MakeTempFolder("rada-demo-screen-");

  ~DemoScreenTest() override { fs::remove_all(dir); }

  Picture At(double seconds) {
    const std::string name = std::to_string(static_cast<int>(seconds * 10));
    const fs::path out = dir / (name + ".png");
    const std::string cmd = std::string(RADA_BINARY) + " shot --scene " + kVillage.string() + " --scenario " +
                            (kVillage / "demo.scenario.json").string() + " --data-dir " + (dir / name).string() +
                            " --at " + std::to_string(seconds) + " " + out.string() + " >" +
                            (dir / "out.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << test::Read(dir / "out.txt");
    return Load(out);
  }
};

// Moments of the conversations: Köster, the parson, Lible, the baker and teacher Laur.
const double kConversations[] = {80, 260, 610, 700, 2150};

TEST_F(DemoScreenTest, ACharacterShowsWholeWithItsBubbleBelowTheTopButtons) {
  int bubbles = 0;
  for (double t : kConversations) {
    SCOPED_TRACE("frame at " + std::to_string(static_cast<int>(t)) + " s");
    const Picture p = At(t);
    ASSERT_EQ(p.width, kWidth);
    int faceTop = -1, legsBottom = -1, legsColumn = -1, bubbleTop = -1;
    for (int y = 0; y < p.height; ++y) {
      int face = 0, legs = 0, column = -1;
      for (int x = 0; x < p.width; ++x) {
        const Rgb c = p.At(x, y);
        face += Near(c, kFace, 8) ? 1 : 0;
        if (Near(c, kTrousers, 8)) ++legs, column = x;
        // The bubble is white over the sky, whiter than any sky; the buttons lie left of x 200.
        if (bubbleTop < 0 && x >= 200 && x < 880 && y < 1400 && c.r >= 240 && c.g >= 240 && c.b >= 240) bubbleTop = y;
      }
      if (face >= 20 && faceTop < 0) faceTop = y;
      if (legs >= 20) legsBottom = y, legsColumn = column;
    }
    ASSERT_GE(faceTop, 0) << "no face in the frame";
    EXPECT_GT(faceTop, kTopButtonsEnd) << "the head is cut off at the top";
    ASSERT_GE(legsBottom, 0) << "no legs in the frame";
    ASSERT_LT(legsBottom, p.height - 10) << "the feet leave the screen";
    // Below the feet lies the ground, not the screen's edge or a panel over them.
    const Rgb below = p.At(legsColumn, legsBottom + 6);
    EXPECT_TRUE(below.g > below.r && below.g > below.b) << below.r << "," << below.g << "," << below.b;
    if (bubbleTop >= 0) {
      ++bubbles;
      EXPECT_GT(bubbleTop, kTopButtonsEnd) << "the bubble touches the top";
    }
  }
  EXPECT_GE(bubbles, 3) << "the characters' speech bubbles were not found";
}

TEST_F(DemoScreenTest, TheNextStationPanelShowsOnTheWalkOnly) {
  // The panel's place: screen y 300..630 up from the bottom.
  auto panelShare = [](const Picture& p) {
    return p.Share(60, kHeight - 630, 1020, kHeight - 300, [](Rgb c) { return Near(c, kPanel, 4); });
  };
  EXPECT_GT(panelShare(At(40)), 0.5) << "walking to Koolimaja";
  for (double t : kConversations) {
    SCOPED_TRACE("frame at " + std::to_string(static_cast<int>(t)) + " s");
    EXPECT_LT(panelShare(At(t)), 0.02);
  }
  // The end screen covers the whole screen: nothing of the HUD or the camera around it.
  const Picture end = At(2170);
  ASSERT_EQ(end.width, kWidth);
  auto white = [](Rgb c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; };
  EXPECT_EQ(end.Share(0, 0, kWidth, 200, white), 1.0);
  EXPECT_EQ(end.Share(0, kHeight - 400, kWidth, kHeight, white), 1.0);
}

TEST_F(DemoScreenTest, TheDistanceReadsOnItsDarkPlateBesideTheOpenMap) {
  // Walking to Pastoraat with the map open.
  const Picture p = At(140);
  ASSERT_EQ(p.width, kWidth);
  // The map window (screen y 950..1550 up from the bottom) shows the map, not the sky.
  EXPECT_GT(p.Share(40, kHeight - 1550, 1040, kHeight - 950, [](Rgb c) { return c.b < c.r; }), 0.5);
  // The distance text (y 1650 up, the compass's place) shows in green on a dark plate.
  const int y0 = kHeight - 1720, y1 = kHeight - 1580;
  auto green = [](Rgb c) { return c.g >= 200 && c.r <= 80 && c.b <= 80; };
  EXPECT_GT(p.Share(100, y0, 980, y1, green), 0.02) << "the distance text is covered";
  EXPECT_GT(p.Share(100, y0, 980, y1, [](Rgb c) { return c.r + c.g + c.b < 3 * 70; }), 0.6)
      << "the distance text has no dark plate under it";
}

TEST_F(DemoScreenTest, PiecesInTheirSlotsLeaveTheSlotNamesShowing) {
  // The pairing board with every piece in a slot, just before the right answer is checked.
  const Picture p = At(1372.4);
  ASSERT_EQ(p.width, kWidth);
  // The four slots of the pairing board stand at x 780, y 1700, 1400, 1100 and 800 up from the
  // bottom, 250 px tall; each holds a piece in its middle and its name along its top.
  for (int y : {1700, 1400, 1100, 800}) {
    SCOPED_TRACE("slot at y " + std::to_string(y));
    EXPECT_GT(p.Share(700, kHeight - y - 20, 860, kHeight - y + 20,
                      [](Rgb c) {
                        return Near(c, {232, 216, 176}, 6);
                      }),
              0.5)
        << "no piece in the slot";
    // Between the slot's top edge (125 px above its middle) and the piece (70 px above it): rows
    // of letters, not just the one dark line of a frame.
    int rows = 0;
    for (int row = kHeight - y - 122; row < kHeight - y - 72; ++row) {
      int dark = 0;
      for (int x = 680; x < 880; ++x) {
        const Rgb c = p.At(x, row);
        dark += c.r + c.g + c.b < 3 * 90 ? 1 : 0;
      }
      rows += dark >= 4 ? 1 : 0;
    }
    EXPECT_GE(rows, 12) << "the slot's name does not show";
  }
}

}  // namespace
}  // namespace rada
