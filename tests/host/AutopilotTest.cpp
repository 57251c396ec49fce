// The autopilot plays a tour from its scene alone, calibration repeats its runs, and the resume
// check starts a second game from every save.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/autopilot/Autopilot.h"
#include "host/calibrate/Calibration.h"
#include "host/check/ResumeCheck.h"
#include "host/scenario/EndScreenReport.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

using test::Read;

struct Played {
  RunResult result;
  std::string failure;
  std::optional<EndScreenReport> endScreen;
  std::string log;
};

// Plays `scenarioText` on the village scene in a data folder of its own.
Played Play(const std::string& scenarioText, uint64_t seed = 1) {
  RegisterAllSteps();
  RegisterAutopilotSteps(StepRegistry::Global());
  const fs::path data = test::MakeTempFolder("rada-autopilot-");
  RunOptions options;
  options.scene = kVillage;
  options.dataDirectory = data / "data";
  options.logFile = data / "run.log";
  options.seed = seed;
  Scenario scenario = Scenario::Parse(scenarioText, "test.scenario.json", kVillage);
  Played p;
  {
    ScenarioRunner runner(options, ComponentRegistry::Global());
    p.result = runner.Run(scenario);
    p.failure = runner.failure();
    if (runner.running()) p.endScreen = ReadEndScreen(runner.scene());
  }
  p.log = Read(data / "run.log");
  // The data folder is named in the log; runs in other folders are the same runs.
  for (size_t at; (at = p.log.find(data.string())) != std::string::npos;)
    p.log.replace(at, data.string().size(), "DATA");
  fs::remove_all(data);
  return p;
}

std::string Autopilot(const AutopilotOptions& o = {}) { return AutopilotScenarioText(o); }

TEST(Autopilot, FinishesTheDemoTourAndRepeatsForASeed) {
  const Played a = Play(Autopilot(), 7);
  ASSERT_EQ(a.result, RunResult::Completed) << a.failure;
  ASSERT_TRUE(a.endScreen.has_value());
  ASSERT_EQ(a.endScreen->texts.size(), 2u);
  EXPECT_EQ(a.endScreen->aspects.size(), 4u);
  // Every station was reached and its activity played to its end: no skip cost points.
  for (const char* station : {"Koolimaja", "Pastoraat", "Kirikuaed", "Apteek", "Pagariäri", "Tuvikese_pood",
                              "Palamuse_jahuveski", "Viru_veski", "Möldre_Talu", "Õpetaja_Lauri_tuba"}) {
    EXPECT_NE(a.log.find("Reached destination " + std::string(station) + "\n"), std::string::npos) << station;
    EXPECT_NE(a.log.find("Activity ended at " + std::string(station) + "\n"), std::string::npos) << station;
  }
  EXPECT_EQ(a.log.find("Skipping location"), std::string::npos);
  EXPECT_NE(a.log.find("User ended the game"), std::string::npos);
  EXPECT_NE(a.endScreen->texts[0], "Sinus peitub 1% Tootsi!");

  const Played again = Play(Autopilot(), 7);
  EXPECT_EQ(again.log, a.log) << "the same seed plays the same run";
  const Played other = Play(Autopilot(), 8);
  EXPECT_NE(other.log, a.log) << "another seed walks at other speeds";
}

TEST(Autopilot, PlaysASmallTourAndSkipsWhatNoDriverPlays) {
  // The route: the start point, the parsonage through its waypoint with content that no driver
  // plays (a figure only), the farm with its pairing board behind the gate.
  const std::string tour = R"({
    "set": [{"object": "GameController", "component": "GameEventHandler", "field": "_locationMap", "value": [
      {"location": {"locationSelection": "Algus", "coordinates": [[58.68345, 26.5839]]}},
      {"location": {"locationSelection": "Pastoraat", "coordinates": [[58.6836, 26.5865], [58.6842, 26.5879]]},
       "arObject": {"prefab": "Pastoraat AR", "positionOffset": [0, -0.3, 2.0]}},
      {"location": {"locationSelection": "Möldre_Talu", "coordinates": [[58.6845, 26.5890]]},
       "arObject": {"prefab": "Möldre_Talu paarimäng", "positionOffset": [0, -0.3, 2.0]}}]}],
    "steps": [{"autopilot": {"speed": [1.3, 1.5], "noise": 2, "wrong": 2}}]})";
  const Played p = Play(tour);
  ASSERT_EQ(p.result, RunResult::Completed) << p.failure;
  EXPECT_NE(p.log.find("Reached destination Pastoraat\n"), std::string::npos);
  EXPECT_NE(p.log.find("Reached destination Möldre_Talu\n"), std::string::npos);
  EXPECT_EQ(p.log.find("Reached destination Koolimaja"), std::string::npos);
  ASSERT_TRUE(p.endScreen.has_value());
  EXPECT_EQ(p.endScreen->aspects.size(), 4u);
  // The figure's station is skipped; the board is played, right at the third try.
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = 0; (at = p.log.find(text, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(count("Skipping location"), 1u);
  EXPECT_EQ(count("Activity ended at Möldre_Talu"), 1u);
  EXPECT_LT(p.log.find("Skipping location"), p.log.find("Reached destination Möldre_Talu"));
  EXPECT_NE(p.log.find("User ended the game"), std::string::npos);
}

TEST(Autopilot, ThePeopleModelShapesTheTimesOfARun) {
  // A robot: no reading, no hesitation, no wrong tries, the object found at once.
  AutopilotOptions robot;
  robot.people.reading = robot.people.hesitation = robot.people.findTime = robot.people.wrongTries = Span{0, 0};
  // A slow, careful player who walks briskly.
  AutopilotOptions careful;
  careful.speedMin = 1.0;
  careful.speedMax = 2.0;
  careful.people.paceMean = 1.9;
  careful.people.paceSpread = 0.0001;
  careful.people.reading = Span{4, 4};
  careful.people.hesitation = Span{5, 5};
  careful.people.findTime = Span{60, 60};
  careful.people.wrongTries = Span{1, 1};
  const Played a = Play(Autopilot(robot), 3);
  const Played b = Play(Autopilot(careful), 3);
  ASSERT_EQ(a.result, RunResult::Completed) << a.failure;
  ASSERT_EQ(b.result, RunResult::Completed) << b.failure;
  ASSERT_TRUE(a.endScreen && b.endScreen);
  auto seconds = [](const Played& p, const char* aspect) {
    for (const auto& x : p.endScreen->aspects) {
      if (x.name == aspect) return static_cast<double>(x.seconds);
    }
    return -1.0;
  };
  // Two searches of 60 s and some 50 lines read for 4 s more each.
  EXPECT_GT(seconds(b, "AtLocation"), seconds(a, "AtLocation") + 200);
  // Every board is played wrong once first, and every piece waits 5 s.
  EXPECT_GT(seconds(b, "InGame"), seconds(a, "InGame") + 30);
  // Legs at a pace of 1.9 m/s rather than 1.4 m/s, the middle of the robot's speeds.
  const double walkA = seconds(a, "NavigatingSlow") + seconds(a, "NavigatingFast");
  const double walkB = seconds(b, "NavigatingSlow") + seconds(b, "NavigatingFast");
  EXPECT_LT(walkB, walkA * 0.85);
  EXPECT_GT(walkB, walkA * 0.65);
}

TEST(Autopilot, BadArgumentsAreNamedWithTheirPlace) {
  RegisterAllSteps();
  RegisterAutopilotSteps(StepRegistry::Global());
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"steps": [{"autopilot": {"speed": [2, 1]}}]})", "t:1:36: a walking speed lies above 0 and at most 10 m/s"},
      {R"({"steps": [{"autopilot": {"noise": -1}}]})", "t:1:36: noise must be 0 to 1000 metres"},
      {R"({"steps": [{"autopilot": {"fast": true}}]})", "t:1:27: unknown key \"fast\""},
      {R"({"steps": [{"autopilot": {"people": {"reading": [3, 1]}}}]})",
       "t:1:49: reading is [MIN, MAX], numbers from 0 to 3600, MIN not above MAX; got [3,1]"},
      {R"({"steps": [{"autopilot": {"people": {"wrongTries": [0.5, 1]}}}]})",
       "t:1:52: wrongTries is [MIN, MAX], whole numbers from 0 to 100"},
      {R"({"steps": [{"autopilot": {"people": {"pace": {"mean": 20}}}}]})",
       "t:1:55: a mean pace in m/s must be 0 to 10, got 20"},
      {R"({"steps": [{"autopilot": {"people": {"patience": 1}}}]})", "t:1:38: unknown key \"patience\""},
  };
  for (const Case& c : cases) {
    try {
      Scenario::Parse(c.text, "t", kVillage);
      ADD_FAILURE() << c.text;
    } catch (const json::InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  double lo = 0, hi = 0;
  std::string error;
  EXPECT_TRUE(ParseSpeedRange("1.1..1.7", lo, hi, error));
  EXPECT_DOUBLE_EQ(lo, 1.1);
  EXPECT_DOUBLE_EQ(hi, 1.7);
  EXPECT_FALSE(ParseSpeedRange("fast", lo, hi, error));
  EXPECT_FALSE(ParseSpeedRange("0..1", lo, hi, error));
}

// The score breakdown's line of `action` in a console's output: "NavigatingSlow: 50 of 50 points (950.100 s)".
std::string AspectLine(const std::string& out, const std::string& action) {
  const size_t at = out.find("  " + action + ": ");
  if (at == std::string::npos) return "";
  return out.substr(at + 2, out.find('\n', at) - at - 2);
}

TEST(Calibrate, FiguresAgreeWithSingleRunsAndDoNotDependOnThreads) {
  RegisterAllSteps();
  RegisterAutopilotSteps(StepRegistry::Global());
  CalibrationOptions o;
  o.scene = kVillage;
  o.runs = 20;
  o.seed = 40;
  o.jobs = 4;
  const CalibrationResult four = Calibration::Run(o, nullptr);
  ASSERT_EQ(four.finishedRuns(), 20) << four.Table();
  ASSERT_EQ(four.targets.size(), 4u);
  EXPECT_EQ(four.targets[0].action, "NavigatingSlow");
  EXPECT_EQ(four.basePoints, 30);
  // One thread plays the same runs as four (the first few, to keep the test short).
  o.runs = 6;
  o.jobs = 1;
  const CalibrationResult one = Calibration::Run(o, nullptr);
  ASSERT_EQ(one.runs.size(), 6u);
  const auto byFour = nlohmann::json::parse(four.Json())["perRun"];
  const auto byOne = nlohmann::json::parse(one.Json())["perRun"];
  for (size_t i = 0; i < byOne.size(); ++i) EXPECT_EQ(byOne[i], byFour[i]) << i;

  // Each run is the single autopilot run of its seed, as `rada play --autopilot` shows it; the
  // single runs play side by side.
  const fs::path dir = test::MakeTempFolder("rada-calibrate-");
  std::string all;
  for (const RunFigures& r : four.runs) {
    const std::string seed = std::to_string(r.seed);
    all += std::string(RADA_BINARY) + " play --autopilot --seed " + seed + " --data-dir " +
           (dir / ("data" + seed)).string() + " >" + (dir / ("out" + seed)).string() + " 2>&1 & ";
  }
  all += "wait";
  ASSERT_EQ(std::system(all.c_str()), 0);
  for (const RunFigures& r : four.runs) {
    const std::string console = Read(dir / ("out" + std::to_string(r.seed)));
    EXPECT_NE(console.find("Sinus peitub " + std::to_string(r.score) + "% Tootsi!"), std::string::npos) << r.seed;
    for (size_t a = 0; a < four.targets.size(); ++a) {
      const std::string line = AspectLine(console, four.targets[a].action);
      const std::string want = four.targets[a].action + ": " + std::to_string(r.points[a]) + " of " +
                               std::to_string(four.targets[a].totalPoints) + " points (";
      ASSERT_EQ(line.rfind(want, 0), 0u) << line << " / " << want << "\n" << console;
      EXPECT_NEAR(std::stod(line.substr(want.size())), r.times[a], 1e-3) << line;
    }
  }
  fs::remove_all(dir);

  // The demo's targets are set from a calibration of the model of people: every aspect earns
  // its points in some runs and none in others, and the table suggests ranges near them.
  const std::string table = four.Table();
  EXPECT_EQ(table.find("no run reached the target"), std::string::npos) << table;
  EXPECT_EQ(table.find("every run beat the target"), std::string::npos) << table;
  EXPECT_NE(table.find("  suggested "), std::string::npos) << table;
  const auto doc = nlohmann::json::parse(four.Json());
  for (const auto& aspect : doc["aspects"]) {
    EXPECT_LE(aspect["suggested"]["minTime"].get<double>(), aspect["seconds"]["median"].get<double>());
    EXPECT_GE(aspect["suggested"]["maxTime"].get<double>(), aspect["seconds"]["median"].get<double>());
  }
  EXPECT_EQ(doc["perRun"].size(), 20u);
  int best = 0;
  for (const RunFigures& r : four.runs) best = std::max(best, r.score);
  EXPECT_EQ(doc["score"]["max"].get<double>(), best);
}

TEST(Calibrate, BatchJobsMergeIntoTheWholeCalibration) {
  const fs::path dir = test::MakeTempFolder("rada-merge-");
  auto rada = [&](const std::string& args) {
    const std::string cmd =
        std::string(RADA_BINARY) + " calibrate " + args + " >" + (dir / "out.txt").string() + " 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
  };
  auto file = [&](const char* name) { return (dir / name).string(); };
  ASSERT_EQ(rada("--runs 2 --seed 1 --json " + file("a.json")), 0) << Read(dir / "out.txt");
  ASSERT_EQ(rada("--runs 2 --seed 3 --json " + file("b.json")), 0) << Read(dir / "out.txt");
  ASSERT_EQ(rada("--runs 4 --seed 1 --jobs 2 --json " + file("all.json")), 0) << Read(dir / "out.txt");
  ASSERT_EQ(rada("--merge " + file("b.json") + " " + file("a.json") + " --json " + file("merged.json")), 0)
      << Read(dir / "out.txt");
  EXPECT_EQ(Read(dir / "merged.json"), Read(dir / "all.json"));
  // "--json -": the standard output is the JSON alone.
  const std::string toStdout = std::string(RADA_BINARY) + " calibrate --merge " + file("b.json") + " " +
                               file("a.json") + " --json - >" + file("stdout.json") + " 2>/dev/null";
  ASSERT_EQ(WEXITSTATUS(std::system(toStdout.c_str())), 0);
  EXPECT_EQ(Read(dir / "stdout.json"), Read(dir / "all.json"));
  EXPECT_NE(Read(dir / "out.txt").find("4 runs, 4 finished\n"), std::string::npos) << Read(dir / "out.txt");
  // More threads than cores: the console says so, and the runs are the same.
  ASSERT_EQ(rada("--runs 2 --seed 1 --jobs 1024 --json " + file("capped.json")), 0) << Read(dir / "out.txt");
  EXPECT_NE(Read(dir / "out.txt").find("rada: --jobs 1024 is more than the "), std::string::npos)
      << Read(dir / "out.txt");
  EXPECT_EQ(Read(dir / "capped.json"), Read(dir / "a.json"));
  std::ofstream(dir / "bad.json") << "{\"runs\": 1}";
  EXPECT_EQ(rada("--merge " + file("bad.json")), 2);
  EXPECT_NE(Read(dir / "out.txt").find("bad.json:1:1: missing \"basePoints\""), std::string::npos);
  fs::remove_all(dir);
}

TEST(Calibrate, PercentilesAreNearestRank) {
  const std::vector<double> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(Percentile(v, 0), 1);
  EXPECT_EQ(Percentile(v, 50), 5);
  EXPECT_EQ(Percentile(v, 90), 9);
  EXPECT_EQ(Percentile(v, 100), 10);
  EXPECT_EQ(Percentile({}, 50), 0);
}

TEST(ResumeCheck, PassesOnTheDemoAndCatchesASaveFieldNotReadBack) {
  RegisterAllSteps();
  for (const bool broken : {false, true}) {
    const fs::path data = test::MakeTempFolder("rada-resume-");
    RunOptions options;
    options.scene = kVillage;
    options.dataDirectory = data;
    Scenario scenario = Scenario::LoadFile(kVillage / "demo.scenario.json");
    ScenarioRunner runner(options, ComponentRegistry::Global());
    ResumeCheck check(runner, ComponentRegistry::Global());
    if (broken) {
      // The resumed game never learns the metres walked.
      check.beforeResume = [](const fs::path& store) {
        auto doc = nlohmann::json::parse(Read(store));
        doc.erase("metersWalked");
        std::ofstream(store, std::ios::binary | std::ios::trunc) << doc.dump();
      };
    }
    ASSERT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
    EXPECT_GE(check.savesChecked(), 10);
    if (!broken) {
      EXPECT_TRUE(check.failures().empty()) << check.failures().front();
    } else {
      ASSERT_FALSE(check.failures().empty());
      EXPECT_NE(check.failures().front().find(" m in the game that saved, 0 m in the resumed game"), std::string::npos)
          << check.failures().front();
      EXPECT_EQ(check.failures().front().rfind("at ", 0), 0u);
    }
    fs::remove_all(data);
  }
}

}  // namespace
}  // namespace rada
