// What is left of a station once the player skips it or restarts it, played on the demo tour
// from a saved game: the churchyard's photo hunt (content made without an anchor) skipped once
// the cat sits on the ground, Lible's pistol search skipped while it runs, and the photo hunt
// restarted. Nothing of the station may follow the player into the walk, and a restart leaves one
// hunt, not two.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// A game saved on the way to station `number` of the demo tour, nothing skipped yet.
std::string SavedToward(int number) {
  return R"({"totalElapsedTime":0,"timeSpentNavigatingSlow":0,"timeSpentNavigationFast":0,)"
         R"("timeSpentAtLocations":0,"timeSpentInGame":0,"currentlyDoing":0,"inAHaste":false,"penalty":0,)"
         R"("metersWalked":0,"currentLocationIndex":)" +
         std::to_string(number) + R"(,"currentlyAtLocation":false,"hasGameEnded":false})";
}

// Walks from Pastoraat to Kirikuaed, scans its picture and looks down at a floor until the black
// cat sits on it and the shutter button shows.
constexpr const char* kCatOnTheGround = R"(
  {"heading": {"degrees": 120, "accuracy": 10}},
  {"gps": [58.6842, 26.5879]},
  {"walk": {"to": "Kirikuaed", "speed": 1.4}},
  {"until": {"log": "Reached destination Kirikuaed", "timeout": 120}},
  {"picture": "Kirikuaed"},
  {"until": {"log": "Detected a marker. Gameplay enabled: True", "timeout": 5}},
  {"picture": null},
  {"turn": [35, 0, 0]},
  {"surface": 1.4},
  {"until": {"log": "Spawned prefab", "timeout": 10}},
  {"surface": null},
  {"until": {"shown": "_cameraShutterButton", "timeout": 2}})";

struct StationContentTest : ::testing::Test {
  static void SetUpTestSuite() { RegisterAllSteps(); }

  fs::path data;
  std::vector<std::string> log;  // the debug log's texts, in order
  int hunts = 0;                 // objects of the churchyard's photo hunt at the end

  void SetUp() override { data = test::MakeTempFolder("rada-station-content-"); }
  void TearDown() override { fs::remove_all(data); }

  // Plays the steps on the demo tour, resumed on the way to station `number`, with Toots's
  // thoughts switched off; the failure, or "" when the steps ran to their end.
  std::string Play(int number, const std::string& steps) {
    std::ofstream(data / "store.json") << SavedToward(number);
    RunOptions options;
    options.scene = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
    options.dataDirectory = data;
    ScenarioRunner runner(options, ComponentRegistry::Global());
    const std::string text =
        R"({"set": [{"object": "GameController", "component": "InnerMonologueHandler", "field": "_monologues",)"
        R"( "value": []}], "steps": [)" +
        steps + "]}";
    Scenario scenario = Scenario::Parse(text, "content.json", data);
    const bool completed = runner.Run(scenario) == RunResult::Completed;
    log.clear();
    for (const LogLine& l : runner.scene().log().lines()) log.push_back(l.text);
    hunts = 0;
    for (const auto& o : runner.scene().objects()) hunts += o->name() == "Kirikuaia fotojaht" && !o->destroyPending();
    return completed ? "" : runner.failure();
  }

  // Lines with this text from the first line with `from` on (from the start when empty).
  int Count(const std::string& text, const std::string& from = "") const {
    int n = 0;
    bool counting = from.empty();
    for (const std::string& l : log) {
      counting = counting || l == from;
      n += counting && l == text;
    }
    return n;
  }
};

// Skipped once the cat is placed, the hunt goes with the station: the shutter button is gone at
// once and stays gone on the walk, so no photo can end Apteek's activity from the road, and
// Apteek is left only by doing it or by a skip that costs its 10 points.
TEST_F(StationContentTest, SkippingKirikuaedWithTheCatPlacedLeavesNoShutterOnTheWalk) {
  ASSERT_EQ(Play(4, std::string(kCatOnTheGround) + R"(,
    {"press": "_helpButton"},
    {"until": {"shown": "SkipButton", "timeout": 2}},
    {"press": "SkipButton"},
    {"until": {"log": "Activity ended at Kirikuaed", "timeout": 5}},
    {"wait": 0.1},
    {"expect": {"hud": "_cameraShutterButton", "visible": false}},
    {"turn": [0, 0, 0]},
    {"press": "_nextLocationButton"},
    {"until": {"log": "Navigate to next destination", "timeout": 2}},
    {"walk": {"to": "Apteek", "next": true, "speed": 1.4}},
    {"expect": {"hud": "_cameraShutterButton", "visible": false}},
    {"expect": {"hud": "_nextLocationButton", "visible": false}},
    {"walk": {"to": "Apteek", "speed": 1.4}},
    {"until": {"log": "Reached destination Apteek", "timeout": 120}},
    {"expect": {"hud": "_cameraShutterButton", "visible": false}},
    {"expect": {"hud": "_nextLocationButton", "visible": false}},
    {"expect": {"log": "Activity ended at Apteek", "seen": false}},
    {"expect": {"photos": 0}},
    {"press": "_helpButton"},
    {"until": {"shown": "SkipButton", "timeout": 2}},
    {"press": "SkipButton"},
    {"until": {"log": "Activity ended at Apteek", "timeout": 5}},
    {"expect": {"field": "GameController:Timer._penalty", "value": 20}})"),
            "");
  EXPECT_EQ(hunts, 0);
}

// Skipped while Lible's pistol search runs, still searching or already waiting for a floor, the
// search ends with the station: with a floor in view on the next walk no pistol is placed, the
// compass stays and no one asks to pick the pistol up.
TEST_F(StationContentTest, SkippingApteekDuringThePistolSearchLeavesNoPistolOnTheWalk) {
  struct Case {
    const char* when;
    const char* wait;  // the step before the skip
  };
  const Case cases[] = {
      {"searching", R"({"wait": 1})"},
      {"spawning", R"({"until": {"log": "Started spawning on plane", "timeout": 5}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    ASSERT_EQ(Play(5, std::string(R"(
      {"heading": {"degrees": 200, "accuracy": 10}},
      {"gps": [58.6848, 26.5862]},
      {"walk": {"to": "Apteek", "speed": 1.4}},
      {"until": {"log": "Reached destination Apteek", "timeout": 120}},
      {"picture": "Apteek"},
      {"until": {"log": "Spawned a Lible", "timeout": 10}},
      {"picture": null},
      {"look": "Lible"},
      {"until": {"log": "Lible instantiated search", "timeout": 60}},
      )") + c.wait + R"(,
      {"press": "_helpButton"},
      {"until": {"shown": "SkipButton", "timeout": 2}},
      {"press": "SkipButton"},
      {"until": {"log": "Activity ended at Apteek", "timeout": 5}},
      {"press": "_nextLocationButton"},
      {"until": {"log": "Navigate to next destination", "timeout": 2}},
      {"turn": [35, 0, 0]},
      {"surface": 1.4},
      {"wait": 8},
      {"expect": {"log": "Spawned a Püstol", "seen": false}},
      {"expect": {"log": "Spawned prefab", "seen": false}},
      {"expect": {"hud": "_compass", "visible": true}},
      {"expect": {"hud": "_tutorialText", "visible": false}},
      {"surface": null},
      {"turn": [0, 0, 0]},
      {"walk": {"to": "Pagariäri", "speed": 1.4}},
      {"until": {"log": "Reached destination Pagariäri", "timeout": 120}},
      {"expect": {"log": "Spawned a Püstol", "seen": false}})"),
              "");
    EXPECT_EQ(Count("Started spawning on plane"), std::string(c.when) == "spawning" ? 1 : 0);
    EXPECT_EQ(Count("Started spawning on plane", "Skipping location"), 0);
  }
}

// Restarted with the cat on the ground, the churchyard has one hunt again, not two: the old
// one's shutter button goes with it, the picture starts a new hunt, and its photo ends the
// activity once.
TEST_F(StationContentTest, RestartingKirikuaedLeavesOneHunt) {
  ASSERT_EQ(Play(4, std::string(kCatOnTheGround) + R"(,
    {"press": "_helpButton"},
    {"until": {"shown": "RestartButton", "timeout": 2}},
    {"press": "RestartButton"},
    {"until": {"log": "Restarting location activity", "timeout": 2}},
    {"wait": 0.2},
    {"expect": {"hud": "_cameraShutterButton", "visible": false}},
    {"turn": [0, 0, 0]},
    {"picture": "Kirikuaed"},
    {"until": {"log": "Detected a marker. Gameplay enabled: True", "timeout": 5}},
    {"picture": null},
    {"turn": [35, 0, 0]},
    {"surface": 1.4},
    {"until": {"log": "Spawned prefab", "timeout": 10}},
    {"surface": null},
    {"until": {"shown": "_cameraShutterButton", "timeout": 2}},
    {"shutter": true},
    {"until": {"log": "Activity ended at Kirikuaed", "timeout": 2}},
    {"wait": 2},
    {"expect": {"hud": "_cameraShutterButton", "visible": false}},
    {"expect": {"photos": 1}})"),
            "");
  EXPECT_EQ(hunts, 1);
  EXPECT_EQ(Count("Started spawning on plane", "Restarting location activity"), 1);
  EXPECT_EQ(Count("Activity ended at Kirikuaed"), 1);
}

}  // namespace
}  // namespace rada
