/*
 * Runs the built game as a child process on a small AR scene and judges it from outside, by exit
 * code, printed output and log. Each test hands its steps to Play, which writes them to a scenario
 * file, runs the command and gathers all three results. Exit code 0 means the steps ran to their
 * end, 1 that a step failed during play, and 2 that the input was refused beforehand. Runs share
 * nothing, since each gets its own folder for scenario, data and log.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the command did not end by a normal exit, which no test expects.
  int exitCode = -1;
  std::string output;  // stdout and stderr
  std::string log;     // the --log file
};

// Runs `rada play` on the small AR tour of tests/data/ar-scene with a scenario of these steps.
Result Play(const std::string& steps) {
  const fs::path dir = test::MakeTempFolder("rada-arsteps-");
  std::ofstream(dir / "s.json") << "{\"steps\": [\n" << steps << "\n]}";
  const std::string command = std::string(RADA_BINARY) + " play --quiet --scene " + RADA_TEST_DATA +
                              "/ar-scene --scenario " + (dir / "s.json").string() + " --data-dir " +
                              (dir / "data").string() + " --log " + (dir / "log.txt").string() + " 2>&1";
  Result r;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  // Reads to the end of the output before pclose waits, so the child cannot stall on a full pipe.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A run refused before it starts may leave no log file; the stream then yields nothing and the
  // log is empty.
  std::ifstream in(dir / "log.txt");
  std::ostringstream s;
  s << in.rdbuf();
  r.log = s.str();
  // Goes last, since the log read above lies in this folder.
  fs::remove_all(dir);
  return r;
}

// From the start point to the first station, with the start marker shown on the way.
const char* const kToKoolimaja = R"({"gps": [58.68, 26.58]},
  {"until": {"log": "Reached destination Algus", "timeout": 2}},
  {"picture": "init"},
  {"until": {"log": "Detected a marker. Gameplay enabled: False", "timeout": 1}},
  {"gps": [58.6801, 26.58]},
  {"until": {"log": "Reached destination Koolimaja", "timeout": 2}})";

TEST(ARSteps, PicturesSurfacesAndTuningPlayThroughTheGame) {
  // The added text opens with a comma because the shared steps end without one.
  const Result r = Play(std::string(kToKoolimaja) + R"(,
  {"turn": [35, 0, 0]},
  {"surface": 1.4},
  {"picture": "Koolimaja"},
  {"until": {"log": "Spawning prefab Koolimaja AR on plane", "timeout": 1}},
  {"look": "Koolimaja AR"},
  {"keyboard": "show"},
  {"focus": "lost"},
  {"focus": "gained"},
  {"keyboard": "hide"},
  {"type": {"field": "_yPosOffset", "text": "0,5"}},
  {"wait": 0.1},
  {"picture": null},
  {"move": [0, 0, 0.5]},
  {"turn": 90})");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.log.find("Spawned a Koolimaja AR"), std::string::npos) << r.log;
  // The newline is part of the match, so a distance such as 2.5 or 20 does not pass.
  EXPECT_NE(r.log.find("DISTANCE BETWEEN AR OBJECT AND CAMERA IS 2\n"), std::string::npos) << r.log;
}

TEST(ARSteps, PictureOnlySeenWhileDetectionIsOn) {
  // At the start point before arriving, marker detection is off: the start marker goes unseen.
  const Result r = Play(R"({"wait": 0.2},
  {"picture": "init"},
  {"until": {"log": "Detected a marker. Gameplay enabled: False", "timeout": 0.5}})");
  // The steps themselves are valid, so the code is 1: the wait for the log line runs out after
  // half a second.
  EXPECT_EQ(r.exitCode, 1) << r.output;
}

TEST(ARSteps, BadArgumentsAreNamedBeforeAnythingRuns) {
  struct Case {
    const char* step;
    const char* message;
  };
  const Case cases[] = {
      {R"({"surface": -1})", "a surface lies above 0 and at most 10 metres below the camera, got -1"},
      {R"({"type": {"field": "_wPosOffset", "text": "1"}})", "no tuning field \"_wPosOffset\""},
      {R"({"turn": [1, 2]})", "expected Euler angles in degrees [x, y, z], got [1,2]"},
      {R"({"keyboard": "maybe"})", "expected \"show\" or \"hide\", got \"maybe\""},
      {R"({"move": {"to": [0, 0, 5000]}})", "a move is at most 1000 metres along each axis"},
  };
  for (const Case& c : cases) {
    const Result r = Play(c.step);
    EXPECT_EQ(r.exitCode, 2) << c.step << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.step << ": " << r.output;
    EXPECT_NE(r.output.find("s.json:2:"), std::string::npos) << c.step << ": " << r.output;
    // An empty log is the sign that play never began.
    EXPECT_TRUE(r.log.empty()) << c.step;
  }
}

TEST(ARSteps, UnknownPictureOrNoContentFailsTheRun) {
  // A picture the scene does not have is bad input, found before the first frame.
  Result r = Play(R"({"wait": 0.1}, {"picture": "Apteek"})");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("the scene has no reference picture \"Apteek\"; its pictures are \"init\", \"Koolimaja\", "
                          "\"Pastoraat\""),
            std::string::npos)
      << r.output;
  // A null argument is accepted when the file is read, so this fails only when the step runs and
  // finds nothing placed: 1, not 2.
  r = Play(R"({"wait": 0.1}, {"look": null})");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("no AR content is placed"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace rada
