// The demo's HUD on phone screens of other sizes than the one it was laid out for: a finger on a
// button where the button is drawn presses it, every text is drawn on the screen, the end
// screen's page covers the screen, and the walk plays as it does on the layout's own screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "render/Renderer.h"
#include "render/draw/DrawListReader.h"
#include "support/TempFolder.h"
#include "tour/EndScreenController.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct ScreenSize {
  int32_t width, height;
};

// The layout's own screen, a taller and wider phone, a small one and a large one.
const ScreenSize kScreens[] = {{1080, 2340}, {1170, 2532}, {720, 1600}, {1440, 3200}};

std::string Name(const ScreenSize& s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

// A text as the frame draws it: its first line's start, in screen pixels from the bottom-left.
struct DrawnText {
  std::string text;
  Vec2 start;     // where its first letter begins, on the baseline
  Vec2 inside;    // a point inside the first letters: half a letter right and up from the start
  float size{0};  // the letters' height on the screen, pixels
};

// A box the frame fills or strokes, in the list's pixels (y down from the top).
struct DrawnBox {
  float left, top, right, bottom;
};

// Every text line of the frame the scene shows now, and every box it draws when asked.
std::vector<DrawnText> DrawnTexts(ScenarioRunner& r, std::vector<DrawnBox>* boxes = nullptr) {
  Device& d = r.device();
  d.capture.Render(r.scene(), d.CameraViewNow(), d.screen.width(), d.screen.height());
  const DrawList& list = d.capture.renderer()->lastList();
  DrawListReader reader;
  std::string error;
  std::vector<DrawnText> out;
  if (!reader.Open(list.data(), list.size(), error)) {
    ADD_FAILURE() << error;
    return out;
  }
  const auto height = static_cast<float>(d.screen.height());
  DrawListReader::Command c;
  while (reader.Next(c)) {
    if (c.op == DrawOp::Rect && boxes != nullptr) {
      const RectCmd b = c.As<RectCmd>();
      float xs[4], ys[4];
      int i = 0;
      for (const float x : {b.x, b.x + b.width}) {
        for (const float y : {b.y, b.y + b.height}) {
          xs[i] = b.m.a * x + b.m.c * y + b.m.e;
          ys[i] = b.m.b * x + b.m.d * y + b.m.f;
          ++i;
        }
      }
      boxes->push_back({*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                        *std::max_element(ys, ys + 4)});
    }
    if (c.op != DrawOp::Text) continue;
    const TextCmd t = c.As<TextCmd>();
    // The list's y runs down from the top.
    auto screen = [&](float x, float y) {
      return Vec2(t.m.a * x + t.m.c * y + t.m.e, height - (t.m.b * x + t.m.d * y + t.m.f));
    };
    const float scale = std::sqrt(t.m.c * t.m.c + t.m.d * t.m.d);
    for (uint32_t i = 0; i < t.lineCount; ++i) {
      const TextRun run = c.ItemAt<TextCmd, TextRun>(i);
      DrawnText line;
      line.text = std::string(reader.String(run.text, run.length));
      line.start = screen(run.x, run.baseline);
      line.inside = screen(run.x + t.size * 0.5f, run.baseline - t.size * 0.35f);
      line.size = t.size * scale;
      out.push_back(line);
    }
  }
  return out;
}

std::optional<DrawnText> FindDrawn(const std::vector<DrawnText>& texts, const std::string& line) {
  for (const DrawnText& t : texts) {
    if (t.text == line) return t;
  }
  return std::nullopt;
}

bool ObjectShown(Scene& scene, const std::string& name) {
  const GameObject* o = scene.FindByName(name);
  return o != nullptr && o->activeInHierarchy();
}

// Every drawn line starts on the screen, and its letters are not squashed below legibility.
void ExpectOnScreen(const std::vector<DrawnText>& texts, const ScreenSize& s, const std::string& when) {
  for (const DrawnText& t : texts) {
    EXPECT_TRUE(t.start.x >= 0 && t.start.x < static_cast<float>(s.width) && t.start.y > 0 &&
                t.start.y <= static_cast<float>(s.height))
        << Name(s) << ", " << when << ": «" << t.text << "» starts at " << t.start.x << ", " << t.start.y;
    EXPECT_GE(t.size, 14.0f) << Name(s) << ", " << when << ": «" << t.text << "»";
  }
}

RunOptions Options(const fs::path& data, const ScreenSize& s) {
  RunOptions o;
  o.scene = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  o.dataDirectory = data;
  o.screenWidth = s.width;
  o.screenHeight = s.height;
  return o;
}

Scenario DemoWalk() {
  RegisterAllSteps();
  const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  return Scenario::LoadFile(village / "demo.scenario.json");
}

// A finger taps where a button's label is drawn, and the tap must do what the button does.
struct TapCase {
  std::string label;   // the drawn line to put the finger on
  std::string object;  // the object the press shows or hides
  bool shownAfter;     // whether it is shown afterwards
};

const TapCase kTaps[] = {
    {"Kaart", "MapWindow", true},
    {"Sulge kaart", "MapWindow", false},
    {"Abi", "HelpMenu", true},
    {"Sulge", "HelpMenu", false},
};

TEST(ScreenSizes, AFingerWhereAButtonIsDrawnPressesIt) {
  for (const ScreenSize& s : kScreens) {
    const fs::path data = test::MakeTempFolder("rada-screens-");
    Scenario scenario = DemoWalk();
    ScenarioRunner runner(Options(data, s), ComponentRegistry::Global());
    // On the way to the first station, from 20 s on: find, press, lift, and look 0.5 s later.
    // Between frames, where a finger's touches reach the next frame whole.
    size_t next = 0;
    int phase = 0;
    int wait = 0;
    Vec2 at{0, 0};
    runner.onFrame.Add([&](ScenarioRunner& r) {
      if (r.time() < 20 || next >= std::size(kTaps)) return;
      const TapCase& c = kTaps[next];
      switch (phase) {
        case 0: {
          const std::vector<DrawnText> texts = DrawnTexts(r);
          ExpectOnScreen(texts, s, "walking");
          const std::optional<DrawnText> label = FindDrawn(texts, c.label);
          if (!label) {
            ADD_FAILURE() << Name(s) << ": «" << c.label << "» is not drawn";
            next = std::size(kTaps);
            r.Stop();
            return;
          }
          at = label->inside;
          r.device().input.SetTouches({Touch{0, at, TouchPhase::Began, {}}});
          phase = 1;
          return;
        }
        case 1:
          r.device().input.SetTouches({Touch{0, at, TouchPhase::Ended, {}}});
          phase = 2;
          wait = 15;
          return;
        case 2:
          if (--wait > 0) return;
          EXPECT_EQ(ObjectShown(r.scene(), c.object), c.shownAfter)
              << Name(s) << ": after a tap on «" << c.label << "» at " << at.x << ", " << at.y;
          phase = 0;
          if (++next == std::size(kTaps)) r.Stop();
          return;
      }
    });
    EXPECT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
    EXPECT_EQ(next, std::size(kTaps)) << Name(s);
    fs::remove_all(data);
  }
}

// The log of a whole demo walk and the end screen it ends on.
struct Walk {
  std::vector<std::string> log;
  bool completed = false;
  Vec3 corners[4];
  bool endScreen = false;
  std::vector<DrawnText> texts;
  // A moment of the first conversation (Köster's, at Koolimaja): its texts and boxes.
  std::vector<DrawnText> talk;
  std::vector<DrawnBox> talkBoxes;
};

Walk PlayDemo(const ScreenSize& s) {
  const fs::path data = test::MakeTempFolder("rada-screens-");
  Walk w;
  Scenario scenario = DemoWalk();
  ScenarioRunner runner(Options(data, s), ComponentRegistry::Global());
  runner.onStart.Add([&](Scene& scene) {
    scene.log().AddSink([&](const LogLine& line) {
      // The data folder's path is this run's own.
      std::string text = line.text;
      for (size_t at = text.find(data.string()); at != std::string::npos; at = text.find(data.string()))
        text.replace(at, data.string().size(), "DATA");
      w.log.push_back(text);
    });
  });
  runner.onFrame.Add([&](ScenarioRunner& r) {
    if (!w.talk.empty() || r.time() < 75 || !r.running()) return;
    w.talk = DrawnTexts(r, &w.talkBoxes);
  });
  w.completed = runner.Run(scenario) == RunResult::Completed;
  EXPECT_TRUE(w.completed) << Name(s) << ": " << runner.failure();
  for (const auto& o : runner.scene().objects()) {
    if (!o->activeInHierarchy() || o->GetComponent<EndScreenController>() == nullptr) continue;
    o->GetComponent<RectTransform>()->GetWorldCorners(w.corners);
    w.endScreen = true;
  }
  if (runner.running()) w.texts = DrawnTexts(runner);
  fs::remove_all(data);
  return w;
}

TEST(ScreenSizes, TheWalkPlaysAlikeAndEndsOnAPageThatCoversTheScreen) {
  const Walk layout = PlayDemo(kScreens[0]);
  ASSERT_TRUE(layout.completed);
  for (const ScreenSize& s : kScreens) {
    const Walk w = s.width == kScreens[0].width ? layout : PlayDemo(s);
    EXPECT_EQ(w.log, layout.log) << Name(s);
    ASSERT_TRUE(w.endScreen) << Name(s) << ": no end screen";
    // Bottom-left, top-left, top-right, bottom-right: the screen's own corners.
    const float W = static_cast<float>(s.width), H = static_cast<float>(s.height);
    const Vec2 expected[4] = {{0, 0}, {0, H}, {W, H}, {W, 0}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(w.corners[i].x, expected[i].x, 0.5f) << Name(s) << " corner " << i;
      EXPECT_NEAR(w.corners[i].y, expected[i].y, 0.5f) << Name(s) << " corner " << i;
    }
    ExpectOnScreen(w.texts, s, "end screen");
    // In the conversation: the speech bubble and every panel lie within the screen.
    ExpectOnScreen(w.talk, s, "conversation");
    EXPECT_TRUE(FindDrawn(w.talk, "Tere, noormees! Kas sina oled see") ||
                FindDrawn(w.talk, "uus poiss, kes täna kooli tuli?"))
        << Name(s) << ": no speech bubble";
    for (const DrawnBox& b : w.talkBoxes) {
      EXPECT_TRUE(b.left >= -1 && b.top >= -1 && b.right <= W + 1 && b.bottom <= H + 1)
          << Name(s) << ": a box at " << b.left << ", " << b.top << " .. " << b.right << ", " << b.bottom;
    }
    const std::optional<DrawnText> title = FindDrawn(w.texts, "Mäng on läbi!");
    ASSERT_TRUE(title) << Name(s);
    // The title keeps its place on the page: a quarter of the screen from the top.
    EXPECT_NEAR(title->start.y / H, (1170.0f + 600) / 2340, 0.02f) << Name(s);
  }
}

}  // namespace
}  // namespace rada
