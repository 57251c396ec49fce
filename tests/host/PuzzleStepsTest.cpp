// The scenario's hands on a puzzle board: `drag` a piece by its label, `press` the board's
// button, `move` the player through the portal; and what they say when the board is not there.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "loader/Json.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// A game saved on the way to Tuvikese_pood, the shop station of the village.
constexpr const char* kSavedBeforeTheShop =
    R"({"totalElapsedTime":0,"timeSpentNavigatingSlow":0,"timeSpentNavigationFast":0,)"
    R"("timeSpentAtLocations":0,"timeSpentInGame":0,"currentlyDoing":0,"inAHaste":false,"penalty":0,)"
    R"("metersWalked":0,"currentLocationIndex":7,"currentlyAtLocation":false,"hasGameEnded":false})";

// At the shop with its content placed, in front of the door.
const std::string kAtTheShop = R"({"gps": [58.68105, 26.5806]},
  {"until": {"log": "Reached destination Tuvikese_pood", "timeout": 5}},
  {"picture": "Tuvikese_pood"},
  {"until": {"log": "Spawned a Tuvikese_pood poemäng", "timeout": 5}},
  {"picture": null})";
// Built from kAtTheShop during static initialization, which follows the order of definition within
// a file, so it has to stay below it. The walk of 3 at speed 1.4 takes about 2.1 s, well inside
// the 10 s allowed for the game to start.
const std::string kInTheShop = kAtTheShop + R"(,
  {"move": {"by": [0, 0, 3], "speed": 1.4}},
  {"until": {"log": "Drag and drop initiated Playing", "timeout": 10}})";

// Holds its own copy of the failure text, which therefore outlives the runner inside Play.
struct Outcome {
  RunResult result;
  std::string failure;
};

// Plays the steps in a fresh data folder, so no run sees what an earlier one saved. The store
// written there puts the tour at location index 7 and not yet arrived, which spares the steps the
// walk through the stations before the shop.
Outcome Play(const std::string& steps) {
  RegisterAllSteps();
  const fs::path dir = test::MakeTempFolder("rada-puzzlesteps-");
  // The unnamed stream closes at the end of this statement, so the whole store is on disk before
  // the runner starts.
  std::ofstream(dir / "store.json") << kSavedBeforeTheShop;
  RunOptions options;
  options.scene = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  options.dataDirectory = dir;
  Scenario scenario = Scenario::Parse("{\"steps\": [" + steps + "]}", "s.json", dir);
  ScenarioRunner runner(options, ComponentRegistry::Global());
  // Braces evaluate their items from left to right, so Run has finished before failure() is read.
  // With the order reversed, the text would be from before the run.
  Outcome r{runner.Run(scenario), runner.failure()};
  fs::remove_all(dir);
  return r;
}

// One drag gives its duration and the other leaves it out, so both forms are played. The activity
// has to end within 2 s of the press on "Maksa".
TEST(PuzzleSteps, AFingerPlaysTheShopThroughItsPortal) {
  const Outcome r = Play(kInTheShop + R"(,
    {"drag": {"piece": "Naelad", "to": "cart"}},
    {"drag": {"piece": "Kompvekid", "to": "cart", "seconds": 0.2}},
    {"press": "Maksa"},
    {"until": {"log": "Activity ended at Tuvikese_pood", "timeout": 2}})");
  EXPECT_EQ(r.result, RunResult::Completed) << r.failure;
}

TEST(PuzzleSteps, ADragThatCannotReachItsPieceFailsSayingWhy) {
  struct Case {
    std::string steps;
    std::string failure;
  };
  // The first and last cases stop in front of the door, where neither board nor button exists yet.
  // The others walk in first. In the fourth, "Kompvekid" is dropped on the cart after "Naelad" and
  // covers it, so a second drag of "Naelad" finds another piece on top.
  const Case cases[] = {
      {kAtTheShop + R"(, {"drag": {"piece": "Naelad", "to": "cart"}})", "no puzzle board is shown"},
      {kInTheShop + R"(, {"drag": {"piece": "Leib", "to": "cart"}})",
       "the shown board has no piece «Leib»; its pieces are «Nööbid», «Naelad», «Kompvekid», «Pastlapaelad», "
       "«Petrooleum»"},
      {kInTheShop + R"(, {"drag": {"piece": "Naelad", "to": "Alasi"}})",
       "the shop board takes \"cart\" or a screen point, got \"Alasi\""},
      {kInTheShop + R"(, {"drag": {"piece": "Naelad", "to": "cart"}}, {"drag": {"piece": "Kompvekid", "to": "cart"}},
        {"drag": {"piece": "Naelad", "to": [100, 100]}})",
       "the piece «Naelad» cannot be reached: \"Kompvekid\" lies over it"},
      {kAtTheShop + R"(, {"press": "Maksa"})", "no HUD element \"Maksa\""},
  };
  // Each case is a complete run of its own, so pieces moved in one do not carry over to the next.
  for (const Case& c : cases) {
    const Outcome r = Play(c.steps);
    EXPECT_EQ(r.result, RunResult::Failed);
    EXPECT_NE(r.failure.find(c.failure), std::string::npos) << r.failure;
  }
}

// These mistakes are caught while parsing, before any runner or scene exists. They cover a missing
// key, a point with one coordinate, an unknown key, a speed at the excluded end of its range, and
// two keys that rule each other out.
TEST(PuzzleSteps, BadArgumentsAreRefusedWithTheirPlace) {
  RegisterAllSteps();
  const std::pair<const char*, const char*> cases[] = {
      {R"({"drag": {"piece": "Naelad"}})", "missing \"to\""},
      {R"({"drag": {"piece": "Naelad", "to": [1]}})", "expected a slot's answer, \"cart\" or a screen point [x, y]"},
      {R"({"drag": {"piece": "Naelad", "to": "cart", "at": 1}})", "\"at\""},
      {R"({"move": {"by": [0, 0, 1], "speed": 0}})", "a walking speed is above 0 and at most 10 m/s, got 0"},
      {R"({"move": {"by": [0, 0, 1], "to": [0, 0, 1]}})", "step \"move\" takes either \"to\" or \"by\""},
  };
  for (const auto& [step, error] : cases) {
    try {
      Scenario::Parse(std::string("{\"steps\": [") + step + "]}", "s.json", ".");
      ADD_FAILURE() << "parsed: " << step;
    } catch (const json::InputError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("s.json:1:", 0), 0u) << what;
      EXPECT_NE(what.find(error), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace rada
