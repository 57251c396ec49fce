// The demo tour's characters talk and Toots thinks aloud between stations: a saved game walking
// toward Pastoraat is resumed, the parsonage's conversation plays, and on the way to Kirikuaed
// Toots's figure appears on the ground and speaks before the walk begins.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Plays the demo tour in two ways. The first test plants a saved game, resumes it in-process under
// a scripted scenario, and checks the scene's log lines against an ordered story and the trace
// lines from a callback against the expected speech. The second runs the built program through a
// shell and searches what it printed. Removing the folder comes last in both, so a failed ASSERT,
// which returns early, leaves it on disk.
constexpr const char* kSavedTowardPastoraat =
    R"({"totalElapsedTime":0,"timeSpentNavigatingSlow":0,"timeSpentNavigationFast":0,)"
    R"("timeSpentAtLocations":0,"timeSpentInGame":0,"currentlyDoing":0,"inAHaste":false,"penalty":0,)"
    R"("metersWalked":0,"currentLocationIndex":3,"currentlyAtLocation":false,"hasGameEnded":false})";

// The order of the steps matters: each "until" holds the script at a log line, so the surface is
// offered only once the monologue is starting and taken away once it has begun. The texts waited
// for also stand in the test's story, so a reworded log message has to change in both places.
constexpr const char* kScenario = R"({"steps": [
  {"heading": {"degrees": 120, "accuracy": 10}},
  {"gps": [58.6829, 26.5852]},
  {"walk": {"to": "Pastoraat", "speed": 1.4}},
  {"until": {"log": "Reached destination Pastoraat", "timeout": 300}},
  {"picture": "Pastoraat"},
  {"until": {"log": "Spawned a Kirikuõpetaja", "timeout": 10}},
  {"picture": null},
  {"look": "Kirikuõpetaja"},
  {"until": {"log": "Activity ended at Pastoraat", "timeout": 90}},
  {"press": "_nextLocationButton"},
  {"until": {"log": "Starting inner monologue", "timeout": 2}},
  {"expect": {"hud": "_tutorialText", "visible": true, "text": "Toots peab endaga aru pidama. Vaata mis tal öelda on!"}},
  {"expect": {"hud": "_compass", "visible": false}},
  {"turn": [35, 0, 0]},
  {"surface": 1.4},
  {"until": {"log": "Inner monologue started", "timeout": 10}},
  {"surface": null},
  {"look": "Toots"},
  {"until": {"log": "Inner monologue stopped", "timeout": 30}},
  {"expect": {"hud": "_compass", "visible": true}},
  {"turn": [0, 0, 0]},
  {"walk": {"to": "Kirikuaed", "speed": 1.4}},
  {"until": {"log": "Reached destination Kirikuaed", "timeout": 300}}
]})";

using test::Read;

TEST(DemoTalk, AMonologueBetweenPastoraatAndKirikuaed) {
  RegisterAllSteps();
  const fs::path data = test::MakeTempFolder("rada-demo-talk-");
  // The temporary stream closes at the end of the statement, so the save is on disk before the
  // runner starts. It is not yet at its location, hence the script's opening walk.
  std::ofstream(data / "store.json") << kSavedTowardPastoraat;
  RunOptions options;
  options.scene = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  options.dataDirectory = data;
  options.logFile = data / "run.log";
  // Declared outside the block below because the callback holds a reference to it and the speech
  // is checked after the runner is gone.
  std::vector<std::string> traces;
  {
    // The block ends the runner's life before run.log is read back and the folder removed; what
    // needs its scene is checked inside.
    ScenarioRunner runner(options, ComponentRegistry::Global());
    runner.onTrace.Add([&](double, const std::string& text) { traces.push_back(text); });
    Scenario scenario = Scenario::Parse(kScenario, "talk.json", data);
    ASSERT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();

    // The lines that tell the story, in the order the player lives it.
    const std::vector<std::string> story = {"Reached destination Pastoraat",
                                            "Spawned a Kirikuõpetaja",
                                            "Located gameObject Kirikuõpetaja",
                                            "Activity ended at Pastoraat",
                                            "Navigate to next destination",
                                            "Starting inner monologue",
                                            "Spawning prefab Toots on plane",
                                            "Inner monologue started",
                                            "Located gameObject Toots",
                                            "Inner monologue stopped",
                                            "DISABLING AR",
                                            "Reached destination Kirikuaed"};
    std::vector<std::string> seen;
    for (const LogLine& l : runner.scene().log().lines()) {
      // Nothing is collected before the first story line. A text such as "Navigate to next
      // destination" that was logged earlier would otherwise stand ahead of it and break the
      // order.
      if (seen.empty() && l.text != story.front()) continue;  // the resumed walk before the station
      for (const std::string& s : story) {
        // Whole lines are compared, and a story text logged twice is added twice, so repeats fail
        // the comparison below just as gaps do.
        if (l.text == s) seen.push_back(l.text);
      }
    }
    EXPECT_EQ(seen, story);
  }
  // The console follows the conversation; the debug log does not.
  const std::vector<std::string> spoken = {
      "Kirikuõpetaja: says «Tere päevast! Kas sa tulid jälle minu õunu vaatama?» (4.7 s)",
      "Kirikuõpetaja: hears the reply «Toots: Ei, õpetaja! Ma ainult möödusin aiast.» (3.8 s)",
      "Kirikuõpetaja: says «Hea küll. Aga pea meeles: iga õun, mis puu otsast kaob, on kirjas.» (6.5 s)",
      "Kirikuõpetaja: says «Nüüd mine, kirikuaias on sulle midagi vaadata.» (5.0 s)",
      "Toots: says «Kust ta küll teab, mitu õuna puu otsas oli?» (3.9 s)"};
  std::vector<std::string> said;
  for (const std::string& t : traces) {
    if (t.find(": says «") != std::string::npos || t.find(": hears the reply «") != std::string::npos)
      said.push_back(t);
  }
  EXPECT_EQ(said, spoken);
  const std::string log = Read(data / "run.log");
  // Shows that the log was written and reaches the monologue; without it the next check would also
  // pass on an empty file.
  EXPECT_NE(log.find("Located gameObject Toots"), std::string::npos);
  EXPECT_EQ(log.find("says «"), std::string::npos);
  fs::remove_all(data);
}

// The autopilot listens to every character instead of skipping the stations.
TEST(DemoTalk, TheAutopilotListensToTheCharacters) {
  const fs::path dir = test::MakeTempFolder("rada-demo-autopilot-");
  // The output file is named before 2>&1, so errors land in it too. The path is unquoted and must
  // hold no spaces.
  const std::string cmd = std::string(RADA_BINARY) + " play --autopilot --data-dir " + (dir / "data").string() + " >" +
                          (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(dir / "out.txt");
  const std::string out = Read(dir / "out.txt");
  for (const char* name : {"Köster", "Kirikuõpetaja", "Pagar", "Õpetaja Laur"}) {
    EXPECT_NE(out.find(std::string("autopilot: listening to ") + name), std::string::npos) << name;
  }
  // Stations whose activity no driver plays yet are skipped, never one with a character.
  for (size_t at = 0; (at = out.find("no driver plays", at)) != std::string::npos; ++at) {
    // On a last line without a newline find gives npos, and npos - at still exceeds what is left,
    // so substr stops at the end of the text.
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(line.find("DialogueController"), std::string::npos) << line;
  }
  EXPECT_EQ(out.find("Sinus peitub 1% Tootsi!"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rada
