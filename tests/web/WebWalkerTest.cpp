// The player's feet on the phone page: steps from the phone's motion, the test panel's step and
// a tap on a portal walk the camera, frame by frame, within the walking area; the demo's puzzle
// stations open their boards once the player has walked through the portal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "render/draw/DrawListReader.h"
#include "support/TempFolder.h"
#include "web/StepDetector.h"
#include "web/WebGame.h"
#include "web/WebWalker.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 9.81;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Strength over the slow average at time t (seconds): the samples below put it on top of gravity
// split over the phone's y and z axes, as a phone held tilted in front of the walker feels it.
using Signal = std::function<double(double t)>;

int CountSteps(
    const Signal& signal, double seconds, double rateHz, double reportedIntervalMs,
    const std::function<bool(int)>& dropped = [](int) { return false; }) {
  StepDetector d;
  const int samples = static_cast<int>(seconds * rateHz);
  for (int i = 0; i < samples; ++i) {
    const double strength = kGravity + signal(i / rateHz);
    if (dropped(i)) {
      d.Sample(kNaN, 0, 0, reportedIntervalMs);
      continue;
    }
    d.Sample(0.3, strength * 0.8, strength * 0.6, reportedIntervalMs);
  }
  return d.steps();
}

// A heel strike a step: a short rise of `amplitude` and a dip after it, `cadence` steps a second.
Signal Walk(double cadence, double amplitude) {
  return [=](double t) { return amplitude * std::sin(2 * kPi * cadence * t); };
}

TEST(StepDetector, CountsAWalkersStepsAndNothingElse) {
  struct Case {
    const char* what;
    Signal signal;
    int least, most;  // steps in 6 s of samples (the first half second settles)
  };
  // A hand's tremor: small, quick and uneven.
  const Signal tremor = [](double t) { return 0.25 * std::sin(37 * t) + 0.15 * std::sin(91 * t + 1); };
  // The phone knocked once a second: a sharp spike far stronger than a step.
  const Signal knocks = [](double t) { return std::fmod(t, 1.0) < 0.04 ? 25.0 : 0.0; };
  for (const Case& c : {
           Case{"a walk, 2 steps a second", Walk(2, 2.5), 10, 12},
           Case{"a slow walk, 1.2 steps a second", Walk(1.2, 2), 6, 7},
           Case{"a brisk walk, 2.8 steps a second", Walk(2.8, 3), 14, 16},
           Case{"a phone held still", tremor, 0, 0},
           // Its first rise is all a step's: only the ones after it are too quick.
           Case{"a phone shaken 6 times a second", Walk(6, 6), 0, 1},
           Case{"a phone knocked once a second", knocks, 0, 0},
       }) {
    const int steps = CountSteps(c.signal, 6, 50, 20);
    EXPECT_GE(steps, c.least) << c.what;
    EXPECT_LE(steps, c.most) << c.what;
  }
  // Samples that are not numbers are dropped; an interval the browser does not give reads as a
  // 60th of a second.
  const int walk = CountSteps(Walk(2, 2.5), 6, 50, 20);
  EXPECT_EQ(CountSteps(Walk(2, 2.5), 6, 50, 20, [](int i) { return i % 7 == 3; }), walk);
  EXPECT_EQ(CountSteps(Walk(2, 2.5), 6, 60, 0), CountSteps(Walk(2, 2.5), 6, 60, 1000.0 / 60));
  EXPECT_EQ(CountSteps(Walk(2, 2.5), 6, 60, kNaN), CountSteps(Walk(2, 2.5), 6, 60, 1000.0 / 60));
}

void ExpectNear(Vec3 a, Vec3 b, const std::string& what, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Walks go at a walking pace along the camera's level heading, whatever its tilt, and end at the
// walking area's edge, which follows the last picture seen.
TEST(WebWalker, WalksAheadAtAPaceWithinTheWalkingArea) {
  WebAR ar;
  WebWalker walker(ar);
  const float dt = 1.0f / 30;
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) walker.Frame(dt);
  };
  ASSERT_TRUE(ar.SetDeviceOrientation(90, 60, 0, 0));  // facing west, tilted 30 degrees down
  walker.Forward(1);
  frames(1);
  ExpectNear(ar.cameraPosition(), Vec3(-WebWalker::kWalkSpeed * dt, WebAR::kCameraHeight, 0), "after a frame");
  frames(30);
  EXPECT_FALSE(walker.walking());
  ExpectNear(ar.cameraPosition(), Vec3(-1, WebAR::kCameraHeight, 0), "after the walk");
  // Lying flat, looking at the ground, the phone's top edge points the way.
  ASSERT_TRUE(ar.SetDeviceOrientation(0, 0, 0, 0));
  walker.Forward(2);
  walker.Forward(1);  // after the walk under way
  frames(90);
  ExpectNear(ar.cameraPosition(), Vec3(-1, WebAR::kCameraHeight, 3), "walked north");
  ASSERT_TRUE(ar.SetDeviceOrientation(90, 90, 0, 0));
  walker.Forward(100);
  frames(300);
  EXPECT_NEAR(glm::length(ar.cameraPosition() - Vec3(0, WebAR::kCameraHeight, 0)), WebAR::kWalkRadius, 1e-3f);
  // A picture seen here: the station's content is around the player, and so is the area.
  ar.SetPictureSeen("Apteek");
  const Vec3 edge = ar.cameraPosition();
  walker.Forward(3);
  frames(90);
  ExpectNear(ar.cameraPosition(), edge + Vec3(-3, 0, 0), "past the old edge");
  for (float bad : {-1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    walker.Forward(bad);
    EXPECT_FALSE(walker.walking()) << bad;
  }
  // Steps from the phone's motion: each one walks a step's length ahead.
  ar.SetPictureSeen("Apteek");
  const Vec3 before = ar.cameraPosition();
  const Signal walk = Walk(2, 2.5);
  for (int i = 0; i < 300; ++i) {
    const double s = kGravity + walk(i / 50.0);
    walker.Motion(0, s * 0.8, s * 0.6, 20);
    if (i % 2 == 0) walker.Frame(dt);
  }
  frames(120);  // the walk keeps a walking pace, behind the steps
  ASSERT_GT(walker.steps(), 0);
  EXPECT_NEAR(before.x - ar.cameraPosition().x, walker.steps() * WebWalker::kStepLength, 1e-3f);
}

// The demo at its two puzzle stations, resumed there from a save: the portal stands 2 m ahead
// of the picture; the board opens once the player has walked through it, by a tap on it, by the
// phone's steps or by the test panel's step, and never by a tap that misses it.
struct PortalTest : ::testing::Test {
  fs::path data;
  void SetUp() override { data = test::MakeTempFolder("rada-web-portal-"); }
  void TearDown() override { fs::remove_all(data); }

  std::unique_ptr<WebGame> AtStation(const std::string& name) {
    auto game = std::make_unique<WebGame>(
        WebGameOptions{fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village", data, "et-EE", 1});
    game->SetScreen(390, 844, 3);
    {
      // Resumes at the station: the save names its number in the route, counted from 1.
      WebGame probe(WebGameOptions{fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village", data / "probe", "et-EE", 1});
      EXPECT_EQ(probe.Start(), "");
      const auto& stations = probe.stations();
      const auto at = std::find_if(stations.begin(), stations.end(), [&](const auto& s) { return s.name == name; });
      EXPECT_NE(at, stations.end()) << name;
      std::ofstream(data / "store.json") << "{\"currentLocationIndex\": " << (at - stations.begin() + 1) << "}";
      station_ = *at;
    }
    EXPECT_EQ(game->Start(), "");
    game->location.SetFix(station_.latitude, station_.longitude, 5, 0);
    EXPECT_TRUE(Until(*game, "Reached destination " + name, 5));
    EXPECT_TRUE(game->ar.SetDeviceOrientation(0, 90, 0, 0));  // upright, level
    EXPECT_EQ(game->ShowPicture(name), "");
    EXPECT_TRUE(Until(*game, "Spawned a " + name + (name == "Tuvikese_pood" ? " poemäng" : " paarimäng"), 5));
    game->ar.LoseAllPictures();
    game->FastForward(2);
    return game;
  }
  bool Until(WebGame& game, const std::string& line, double seconds) {
    for (double t = 0; t < seconds; t += 0.1) {
      game.FastForward(0.1);
      for (std::string& h : game.Hud()) hud_.push_back(std::move(h));
      for (const WebGame::LogEntry& l : game.TakeLog()) {
        if (l.line == line) return true;
      }
    }
    return false;
  }
  // A finger down and up at a CSS point of the 390 x 844 screen.
  static void Tap(WebGame& game, double x, double y) {
    ASSERT_TRUE(game.input.Pointer(PointerKind::Down, 7, x, y));
    ASSERT_TRUE(game.input.Pointer(PointerKind::Up, 7, x, y));
  }

  // Where the frame's draw list puts a text's middle: CSS pixels of the 390 x 844 screen.
  static std::optional<Vec2> DrawnAt(WebGame& game, const std::string& wanted) {
    const DrawList& list = game.Draw();
    DrawListReader reader;
    std::string error;
    if (!reader.Open(list.data(), list.size(), error)) return std::nullopt;
    DrawListReader::Command c;
    while (reader.Next(c)) {
      if (c.op != DrawOp::Text) continue;
      const TextCmd text = c.As<TextCmd>();
      for (uint32_t i = 0; i < text.lineCount; ++i) {
        const TextRun run = c.ItemAt<TextCmd, TextRun>(i);
        if (reader.String(run.text, run.length) != wanted) continue;
        const float x = run.x + text.size, y = run.baseline - text.size * 0.3f;
        return Vec2(text.m.a * x + text.m.c * y + text.m.e, text.m.b * x + text.m.d * y + text.m.f) / 3.0f;
      }
    }
    return std::nullopt;
  }

  WebGame::Station station_;
  std::vector<std::string> hud_;  // every HUD text shown while waiting
};

TEST_F(PortalTest, ThePlayerWalksThroughThePortalAndTheBoardOpens) {
  struct Case {
    const char* how;
    const char* station;
    const char* welcome;  // the tutorial line once through the portal
    std::function<void(WebGame&)> enter;
  };
  const Signal walk = Walk(2, 2.5);
  for (const Case& c : {
           Case{"a tap on the shop's door", "Tuvikese_pood", "Tere tulemast Tuvikese poodi!",
                [](WebGame& g) { Tap(g, 195, 422); }},
           Case{"steps through the farm's gate", "Möldre_Talu", "Kingsepp on oma tööriistad segi ajanud.",
                [&](WebGame& g) {
                  for (int i = 0; i < 150; ++i) {  // 3 s of walking, 50 samples a second
                    const double s = kGravity + walk(i / 50.0);
                    g.walker.Motion(0.2, s * 0.9, s * 0.4, 20);
                    if (i % 2 == 0) g.Frame(1.0 / 25);
                  }
                }},
           Case{"the test panel's steps", "Tuvikese_pood", "Tere tulemast Tuvikese poodi!",
                [](WebGame& g) {
                  for (int i = 0; i < 3; ++i) g.walker.Forward(1);
                }},
       }) {
    SCOPED_TRACE(c.how);
    std::unique_ptr<WebGame> game = AtStation(c.station);
    ASSERT_TRUE(game);
    // What misses the portal: a tap with the phone turned up at the sky, and a finger drawn
    // across it (a drag is no tap).
    ASSERT_TRUE(game->ar.SetDeviceOrientation(0, 150, 0, 0));  // 60 degrees up
    Tap(*game, 195, 422);
    game->FastForward(0.2);
    ASSERT_TRUE(game->ar.SetDeviceOrientation(0, 90, 0, 0));
    ASSERT_TRUE(game->input.Pointer(PointerKind::Down, 8, 150, 422));
    ASSERT_TRUE(game->input.Pointer(PointerKind::Move, 8, 200, 422));
    ASSERT_TRUE(game->input.Pointer(PointerKind::Up, 8, 250, 422));
    game->FastForward(2);
    EXPECT_FALSE(game->walker.walking());
    EXPECT_FALSE(Until(*game, "Drag and drop initiated Playing", 3));
    ExpectNear(game->ar.cameraPosition(), game->ar.walkCentre(), "before", 1e-3f);
    hud_.clear();
    c.enter(*game);
    // Frame by frame: not there at once.
    game->FastForward(0.1);
    EXPECT_TRUE(game->walker.walking());
    EXPECT_TRUE(Until(*game, "Drag and drop initiated Playing", 8));
    EXPECT_NE(std::find(hud_.begin(), hud_.end(), c.welcome), hud_.end());
    EXPECT_GT(glm::length(game->ar.cameraPosition() - game->ar.walkCentre()), 2.5f);
  }
}

// A button over the portal takes the tap: the help button, low on the screen where the ray from
// the camera meets the door, opens the help, and the player stays where it was.
TEST_F(PortalTest, AButtonOverThePortalTakesTheTap) {
  std::unique_ptr<WebGame> game = AtStation("Tuvikese_pood");
  ASSERT_TRUE(game);
  const std::optional<Vec2> help = DrawnAt(*game, "Abi");
  ASSERT_TRUE(help.has_value());
  hud_.clear();
  Tap(*game, help->x, help->y);
  EXPECT_FALSE(Until(*game, "Drag and drop initiated Waiting", 4));
  EXPECT_FALSE(game->walker.walking());
  ExpectNear(game->ar.cameraPosition(), game->ar.walkCentre(), "after the tap", 1e-3f);
  EXPECT_NE(std::find(hud_.begin(), hud_.end(), "Jäta vahele"), hud_.end());
  // Without the button there, the same point would have walked the player through the door.
  EXPECT_TRUE(game->walker.TapAt(*game->scene(), game->input.ToScreen(help->x, help->y), game->screen.width(),
                                 game->screen.height()));
}

}  // namespace
}  // namespace rada
