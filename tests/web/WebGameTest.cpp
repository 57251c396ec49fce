// The demo tour played as the page plays it: the browser's services in, the HUD, the log and the
// files the page keeps out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "render/draw/DrawListReader.h"
#include "support/TempFolder.h"
#include "web/WebGame.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

TEST(WebGame, CultureForTheBrowsersLanguage) {
  struct Case {
    const char* language;
    const char* culture;
  };
  for (const Case c : {Case{"et-EE", "et-EE"}, Case{"et", "et"}, Case{"ET-ee", "et-EE"}, Case{"en-US", "en-US"},
                       Case{"de-DE", "de-DE"}, Case{"xx-YY", "et-EE"}, Case{"", "et-EE"}}) {
    EXPECT_EQ(WebGame::CultureFor(c.language), c.culture) << c.language;
  }
}

struct WebGameTest : ::testing::Test {
  fs::path data;
  void SetUp() override { data = test::MakeTempFolder("rada-web-game-"); }
  void TearDown() override { fs::remove_all(data); }

  WebGameOptions Options() const {
    return WebGameOptions{fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village", data, "et-EE", 1};
  }
  static bool HasLine(const std::vector<WebGame::LogEntry>& log, const std::string& line) {
    return std::any_of(log.begin(), log.end(), [&](const WebGame::LogEntry& l) { return l.line == line; });
  }
  static bool Shows(WebGame& game, const std::string& text) {
    const std::vector<std::string> hud = game.Hud();
    return std::find(hud.begin(), hud.end(), text) != hud.end();
  }
};

// Location refused in the browser: the game asks for GPS in its own words, and goes on once a
// fix comes.
TEST_F(WebGameTest, RefusedLocationShowsTheGamesGpsMessage) {
  WebGame game(Options());
  ASSERT_EQ(game.Start(), "");
  game.location.SetState(WebLocationState::Denied);
  game.FastForward(2);
  EXPECT_TRUE(Shows(game, "Asukoha määramiseks\nlülita sisse GPS"));
  const WebGame::Station first = game.stations().front();
  game.location.SetFix(first.latitude, first.longitude, 5, 1);
  game.FastForward(3);
  EXPECT_FALSE(Shows(game, "Asukoha määramiseks\nlülita sisse GPS"));
  EXPECT_TRUE(HasLine(game.TakeLog(), "Reached destination " + first.name));
}

// The save goes into the data folder and is listed for the page to keep; a second start on that
// folder (a reload, with the page's copy restored) reads it.
TEST_F(WebGameTest, TheSaveIsListedAndAReloadReadsIt) {
  {
    WebGame game(Options());
    ASSERT_EQ(game.Start(), "");
    game.FastForward(1);
    const std::vector<WebGame::LogEntry> log = game.TakeLog();
    EXPECT_TRUE(HasLine(log, "Savedata location: " + (data / "store.json").string()));
    EXPECT_TRUE(HasLine(log, "No savedata to deserialize"));
    const auto writes = game.TakeWrites();
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                            [](const WebStorage::Change& c) { return c.name == "store.json" && !c.deleted; }));
    EXPECT_TRUE(fs::is_regular_file(data / "store.json"));
  }
  WebGame reloaded(Options());
  ASSERT_EQ(reloaded.Start(), "");
  reloaded.FastForward(0.1);
  const std::vector<WebGame::LogEntry> log = reloaded.TakeLog();
  EXPECT_FALSE(HasLine(log, "No savedata to deserialize"));
  EXPECT_TRUE(
      std::any_of(log.begin(), log.end(), [](const WebGame::LogEntry& l) { return l.line.starts_with("LOADED: "); }));
  // Closing the tab quits the game, which saves on its way out.
  reloaded.TakeWrites();
  reloaded.Quit();
  EXPECT_FALSE(reloaded.running());
  EXPECT_EQ(reloaded.TakeWrites(), (std::vector<WebStorage::Change>{{"store.json", false}}));
}

// At a station, the phone tilted down at the ground: the ground 1.4 m below the camera takes the
// station's character, as a tracked surface does on the desktop.
TEST_F(WebGameTest, ContentIsPlacedOnTheGroundBelowTheCamera) {
  WebGame game(Options());
  ASSERT_EQ(game.Start(), "");
  const auto until = [&](const std::string& line, double seconds) {
    std::vector<WebGame::LogEntry> seen;
    for (double t = 0; t < seconds; t += 0.5) {
      game.FastForward(0.5);
      for (WebGame::LogEntry& l : game.TakeLog()) seen.push_back(std::move(l));
      if (HasLine(seen, line)) return true;
    }
    std::string tail;
    for (const auto& l : seen) tail += "\n  " + l.line;
    ADD_FAILURE() << "no \"" << line << "\" in " << seconds << " s; the log:" << tail;
    return false;
  };
  const auto at = [&](size_t station) {
    game.location.SetFix(game.stations()[station].latitude, game.stations()[station].longitude, 5, game.time());
  };
  at(0);
  ASSERT_TRUE(until("Reached destination " + game.stations()[0].name, 5));
  ASSERT_EQ(game.ShowPicture("0"), "");
  ASSERT_TRUE(until("Detected a marker. Gameplay enabled: False", 3));
  game.ar.LoseAllPictures();
  at(1);
  ASSERT_TRUE(until("Reached destination " + game.stations()[1].name, 5));
  ASSERT_TRUE(game.ar.SetDeviceOrientation(0, 55, 0, 0));  // 35 degrees down from upright
  ASSERT_EQ(game.ShowPicture("1"), "");
  EXPECT_TRUE(until("Spawning prefab Köster on plane", 10));
  // The character speaks: the page is handed his voice clips as files of the tour to play.
  game.FastForward(8);
  const std::vector<std::string> sounds = game.TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "voices/koster-1.ogg"), sounds.end());
  for (const std::string& s : sounds) {
    EXPECT_TRUE(fs::is_regular_file(Options().scene / s)) << s;
  }
}

// The frame the page draws: the screen's size in pixels, the HUD's texts, and no camera picture
// of its own (the video lies under the canvas); the tour's pictures named relative to the tour.
TEST_F(WebGameTest, TheDrawListIsTheHudAtTheScreensSize) {
  WebGame game(Options());
  game.SetScreen(390, 844, 3);
  ASSERT_EQ(game.Start(), "");
  game.FastForward(0.5);
  const DrawList& list = game.Draw();
  DrawListReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(list.data(), list.size(), error)) << error;
  EXPECT_EQ(reader.header().width, 1170);
  EXPECT_EQ(reader.header().height, 2532);
  std::vector<std::string> lines;
  DrawListReader::Command c;
  while (reader.Next(c)) {
    EXPECT_NE(c.op, DrawOp::CameraBackdrop);
    if (c.op != DrawOp::Text) continue;
    const TextCmd text = c.As<TextCmd>();
    for (uint32_t i = 0; i < text.lineCount; ++i) {
      const TextRun run = c.ItemAt<TextCmd, TextRun>(i);
      lines.emplace_back(reader.String(run.text, run.length));
    }
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Abi"), lines.end());
  for (uint32_t i = 0; i < reader.header().imageCount; ++i) {
    ImageEntry image;
    ASSERT_TRUE(reader.Image(i, image));
    const std::string_view path = reader.String(image.path, image.pathLength);
    if (!path.empty()) {
      EXPECT_TRUE(fs::is_regular_file(Options().scene / path)) << path;
    }
  }
  // Once the game has quit, its last frame stays.
  const size_t size = list.size();
  game.Quit();
  EXPECT_EQ(game.Draw().size(), size);
}

// A tap where the page draws a button presses it: pointer events in CSS pixels, through the
// touches, to the game's UI.
TEST_F(WebGameTest, ATapWhereAButtonIsDrawnPressesIt) {
  WebGame game(Options());
  game.SetScreen(390, 844, 3);
  ASSERT_EQ(game.Start(), "");
  game.FastForward(0.5);
  const std::vector<std::string> before = game.Hud();
  // Where the list puts the help button's label: its middle, in list pixels from the top left.
  const DrawList& list = game.Draw();
  DrawListReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(list.data(), list.size(), error)) << error;
  std::optional<Vec2> label;
  DrawListReader::Command c;
  while (reader.Next(c) && !label) {
    if (c.op != DrawOp::Text) continue;
    const TextCmd text = c.As<TextCmd>();
    for (uint32_t i = 0; i < text.lineCount; ++i) {
      const TextRun run = c.ItemAt<TextCmd, TextRun>(i);
      if (reader.String(run.text, run.length) != "Abi") continue;
      const float x = run.x + text.size, y = run.baseline - text.size * 0.3f;
      label = Vec2(text.m.a * x + text.m.c * y + text.m.e, text.m.b * x + text.m.d * y + text.m.f);
    }
  }
  ASSERT_TRUE(label.has_value());
  ASSERT_TRUE(game.input.Pointer(PointerKind::Down, 1, label->x / 3, label->y / 3));
  ASSERT_TRUE(game.input.Pointer(PointerKind::Up, 1, label->x / 3, label->y / 3));
  game.FastForward(0.5);
  EXPECT_EQ(game.input.pending(), 0u);
  EXPECT_NE(game.Hud(), before);
}

TEST_F(WebGameTest, FrameTimesAreRealButBounded) {
  WebGame game(Options());
  ASSERT_EQ(game.Start(), "");
  struct Case {
    double seconds;
    double step;
  };
  for (const Case c : {Case{0.016, 0.016}, Case{std::numeric_limits<double>::quiet_NaN(), WebGame::kFixedFrameTime},
                       Case{-1, WebGame::kFixedFrameTime}, Case{30, WebGame::kMaxFrameTime}}) {
    const double before = game.time();
    game.Frame(c.seconds);
    EXPECT_NEAR(game.time() - before, c.step, 1e-6) << c.seconds;
  }
  const double before = game.time();
  game.FastForward(1);
  EXPECT_NEAR(game.time() - before, 1.0, 1e-3);
}

TEST_F(WebGameTest, PicturesByNameOrStationNumber) {
  WebGame game(Options());
  ASSERT_EQ(game.Start(), "");
  ASSERT_GE(game.stations().size(), 10u);
  EXPECT_EQ(game.ShowPicture("2"), "");
  EXPECT_EQ(game.ar.pictures().count(game.stations()[2].name), 1u);
  EXPECT_EQ(game.ShowPicture("0"), "");
  EXPECT_EQ(game.ar.pictures().count("init"), 1u);
  EXPECT_EQ(game.ShowPicture("99"),
            "there is no station 99; the tour's are 0 (the start) to " + std::to_string(game.stations().size() - 1));
  const std::string error = game.ShowPicture("Raekoda");
  EXPECT_TRUE(error.starts_with("the tour has no picture \"Raekoda\"; its pictures are \"init\", ")) << error;
}

TEST_F(WebGameTest, ABrokenTourSaysWhereItIsBroken) {
  const fs::path tour = data / "tour";
  fs::create_directories(tour);
  std::ofstream(tour / "scene.json") << "{\"objects\": [\n  {\"name\": 5}]}";
  WebGameOptions options = Options();
  options.scene = tour;
  options.dataDirectory = data / "data";
  WebGame game(options);
  const std::string error = game.Start();
  EXPECT_NE(error.find((tour / "scene.json").string() + ":2:"), std::string::npos) << error;
  EXPECT_FALSE(game.running());
  game.Frame(0.1);  // nothing to run, nothing breaks
}

}  // namespace
}  // namespace rada
