// The `rada play` command as a user runs it: exit codes, messages, the log file.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct CliTest : ::testing::Test {
  fs::path dir;
  std::string out;
  std::string err;

  void SetUp() override {
    dir = test::MakeTempFolder("rada-cli-");
    fs::create_directories(dir / "scene");
    std::ofstream(dir / "scene" / "scene.json") << R"j({"objects": [
      {"name": "Canvas", "tag": "Canvas", "children": [
        {"name": "Hello", "components": [{"type": "Text", "fields": {"text": "Tere, Palamuse!"}}]}]}]})j";
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  static std::string Read(const fs::path& p) { return test::Read(p); }

  // Runs `rada ARGS`; returns its exit code and keeps what it printed.
  int Rada(const std::string& args) {
    const std::string cmd =
        std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    out = Read(dir / "out.txt");
    err = Read(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Play(const std::string& scenario) {
    return "play --scene " + (dir / "scene").string() + " --scenario " + (dir / scenario).string() + " --data-dir " +
           (dir / "data").string();
  }
};

// What a run writes, and the temporary data folder it made, are said on the console; the
// folder is left only when it holds a save to resume.
TEST_F(CliTest, TheConsoleSaysWhereThingsWent) {
  Write("ok.json", R"j({"steps": [{"wait": 1}]})j");
  const fs::path report = dir / "r.html";
  EXPECT_EQ(Rada(Play("ok.json") + " --report " + report.string()), 0) << err;
  EXPECT_NE(out.find("Wrote the report to " + report.string() + "\n"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_regular_file(report));

  // A demo walk stopped a second after the start leaves its save: that folder stays, and the
  // console names it.
  const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  ASSERT_EQ(Rada("play --scene " + village.string() + " --scenario " + (dir / "ok.json").string()), 0) << err;
  const std::string fresh = "Playing with a fresh data folder: ";
  ASSERT_EQ(out.rfind(fresh, 0), 0u) << out;
  const fs::path data = out.substr(fresh.size(), out.find('\n') - fresh.size());
  EXPECT_NE(out.find("The data folder " + data.string() + " holds a save to resume: rada play --data-dir " +
                     data.string() + "\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(fs::is_regular_file(data / "store.json"));
  fs::remove_all(data);

  // A scene that does not load leaves nothing behind either.
  Write("bad.json", R"j({"steps": [{"wait": "soon"}]})j");
  EXPECT_EQ(Rada("play --scene " + (dir / "scene").string() + " --scenario " + (dir / "bad.json").string()), 2);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
}

TEST_F(CliTest, HelpNamesTheOptions) {
  EXPECT_EQ(Rada("play --help"), 0);
  for (const char* option :
       {"--scene", "--scenario", "--data-dir", "--log", "--fps", "--culture", "--seed", "--max-time", "--quiet"}) {
    EXPECT_NE(out.find(option), std::string::npos) << option;
  }
}

TEST_F(CliTest, ExitCodesSayHowTheRunEnded) {
  Write("ok.json", R"j({"steps": [{"wait": 1}]})j");
  EXPECT_EQ(Rada(Play("ok.json")), 0) << err;
  // At the end the console shows what the player sees.
  EXPECT_NE(out.find("  Tere, Palamuse!\n"), std::string::npos) << out;

  Write("fails.json", R"j({"steps": [{"expect": {"hud": "Hello", "text": "Tere"}}]})j");
  EXPECT_EQ(Rada(Play("fails.json")), 1);
  EXPECT_EQ(err, "rada: " + (dir / "fails.json").string() +
                     ":1:12: step 1 (expect): expected \"Hello\" to read \"Tere\", it reads \"Tere, Palamuse!\"\n");

  Write("bad.json", "{\"steps\": [{\"wait\": \"long\"}]}");
  EXPECT_EQ(Rada(Play("bad.json")), 2);
  EXPECT_EQ(err, "rada: " + (dir / "bad.json").string() + ":1:21: expected a number, got a string\n");

  std::ofstream(dir / "scene" / "scene.json")
      << "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Nope\"}]}]}";
  EXPECT_EQ(Rada(Play("ok.json")), 2);
  EXPECT_EQ(err, "rada: " + (dir / "scene" / "scene.json").string() +
                     ":1:52: object \"A\": unknown component type \"Nope\"\n");

  EXPECT_EQ(Rada(Play("ok.json") + " --fps 0"), 2);
  EXPECT_EQ(Rada(Play("missing.json")), 2);
  EXPECT_EQ(err, "rada: " + (dir / "missing.json").string() + ": cannot read the file\n");
}

TEST_F(CliTest, QuietPrintsNothingAndTheLogKeepsEveryLine) {
  Write("ok.json", R"j({"steps": [{"press": "Go"}, {"wait": 0.5}]})j");
  std::ofstream(dir / "scene" / "scene.json") << R"j({"objects": [
    {"name": "GameController", "components": [{"type": "Timer"}]},
    {"name": "Canvas", "tag": "Canvas", "children": [
      {"name": "Go", "components": [{"type": "Button", "fields": {"onClick": ["GameController/Timer.UpdateState(3)"]}}]}
    ]}]})j";
  EXPECT_EQ(Rada(Play("ok.json") + " --quiet --fps 60 --log " + (dir / "log.txt").string()), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  // The press arrives in the first frame, 1/60 s into the run.
  EXPECT_EQ(Read(dir / "log.txt"), "0.017\tI\tChanging Timer state to InGame\n");
}

// Mistyped command lines: each says what is wrong in the words the user typed.
TEST_F(CliTest, MistypedCommandLinesSayWhatIsWrong) {
  Write("ok.json", R"j({"steps": [{"wait": 1}]})j");
  struct Case {
    std::string args;
    int exit;
    std::string err;  // what stderr holds
  };
  const std::string play = Play("ok.json");
  const std::vector<Case> cases = {
      {"play --scene /missing/dir", 2, "rada: --scene /missing/dir: the scene folder does not exist\n"},
      {"play --scene /missing/scene.json", 2, "rada: --scene /missing/scene.json: the scene file does not exist\n"},
      {"plya", 2,
       "rada: unknown subcommand \"plya\"; did you mean play? (subcommands: play, shot, check, calibrate, web, "
       "new-tour)\n"},
      {play + " --scenaro x.json", 2, "rada: unknown option --scenaro of play; did you mean --scenario?\n"},
      {play + " --fps abc", 2, "rada: --fps: \"abc\" is not a number"},
      {play + " --fps 0", 2, "rada: --fps: \"0\" is not from 1 to 1000"},
      {play + " --seed x", 2, "rada: --seed: \"x\" is not a number"},
      {play + " --max-time soon", 2, "rada: --max-time: \"soon\" is not a number"},
      {play + " --max-time 0", 2, "rada: --max-time: must be a positive number of seconds, got 0"},
      {play + " --frames " + dir.string() + " --every 0", 2,
       "rada: --every: must be a positive number of seconds, got 0"},
      {play + " --every 5", 2, "rada: --every requires --frames"},
      {play + " --speed 1..2", 2, "rada: --speed requires --autopilot"},
      {play + " --screen 1170", 2,
       "rada: --screen 1170: must be WIDTHxHEIGHT in pixels, each 1 to 16384, such as 1170x2532\n"},
      {play + " --screen 0x2340", 2, "rada: --screen 0x2340: must be WIDTHxHEIGHT"},
      {play + " --screen 1080x99999", 2, "rada: --screen 1080x99999: must be WIDTHxHEIGHT"},
      {play + " --screen -1080x2340", 2, "rada: --screen -1080x2340: must be WIDTHxHEIGHT"},
      {play + " --culture et-EEE", 2, "rada: --culture et-EEE: unknown culture; did you mean et-EE?\n"},
      {play + " --culture xx-YY", 2,
       "rada: --culture xx-YY: unknown culture; cultures are named as et-EE, en-US or de ("},
      // A file is written into a folder that is there; a mistyped path is not made.
      {play + " --log /nonexistent/log.txt", 2,
       "rada: --log /nonexistent/log.txt: the folder /nonexistent does not exist\n"},
      {play + " --report /nonexistent/r.html", 2,
       "rada: --report /nonexistent/r.html: the folder /nonexistent does not exist\n"},
      {play + " --frames /nonexistent/frames", 2,
       "rada: --frames /nonexistent/frames: the folder /nonexistent does not exist\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Rada(c.args), c.exit);
    EXPECT_EQ(err.substr(0, c.err.size()), c.err) << err;
  }
  EXPECT_FALSE(fs::exists("/nonexistent"));
  EXPECT_EQ(Rada(play + " --culture en-US --quiet"), 0) << err;

  EXPECT_EQ(Rada("--version"), 0);
  EXPECT_EQ(out, "rada " RADA_VERSION_TEXT "\n");
}

// Files a run is given are read only when they are regular files within their size limit.
TEST_F(CliTest, FilesAreReadWithinTheirLimits) {
  EXPECT_EQ(Rada("play --scene " + (dir / "scene").string() + " --scenario /dev/zero"), 2);
  EXPECT_EQ(err, "rada: /dev/zero: is not a regular file\n");
  // A file a little over the limit, with no blocks on the disk.
  const fs::path big = dir / "big.json";
  std::ofstream(big).close();
  fs::resize_file(big, (16u << 20) + 1);
  EXPECT_EQ(Rada("play --scene " + (dir / "scene").string() + " --scenario " + big.string()), 2);
  EXPECT_EQ(err, "rada: " + big.string() + ": is larger than 16 MiB, the limit for a scene or scenario file\n");
  fs::resize_file(big, 16u << 20);
  EXPECT_EQ(Rada("play --scene " + (dir / "scene").string() + " --scenario " + big.string()), 2);
  EXPECT_EQ(err.find("larger than"), std::string::npos) << err;  // read, and found not to be JSON
}

// A run that cannot end, or whose log cannot be written, fails instead of going on in silence.
TEST_F(CliTest, RunsThatCannotFinishFail) {
  Write("long.json", R"j({"steps": [{"wait": 30}, {"wait": 100}]})j");
  EXPECT_EQ(Rada(Play("long.json") + " --quiet --max-time 60"), 1);
  EXPECT_EQ(err, "rada: " + (dir / "long.json").string() +
                     ":1:26: step 2 (wait): the run is still going after its limit of 60 s of simulated time "
                     "(--max-time)\n");
  EXPECT_EQ(Rada(Play("long.json") + " --quiet --max-time 200"), 0) << err;

  Write("ok.json", R"j({"steps": [{"press": "Go"}, {"wait": 0.5}]})j");
  std::ofstream(dir / "scene" / "scene.json") << R"j({"objects": [
    {"name": "GameController", "components": [{"type": "Timer"}]},
    {"name": "Canvas", "tag": "Canvas", "children": [
      {"name": "Go", "components": [{"type": "Button", "fields": {"onClick": ["GameController/Timer.UpdateState(3)"]}}]}
    ]}]})j";
  EXPECT_EQ(Rada(Play("ok.json") + " --quiet --log /dev/full"), 1);
  EXPECT_EQ(err, "rada: /dev/full: cannot write the log file\n");
}

// Output read through a pipe or a file arrives line by line while the run goes on.
TEST_F(CliTest, LinesGoOutWhileTheRunGoesOn) {
  // A wait far longer than anyone waits; the run is stopped once the first line is seen.
  Write("endless.json", R"j({"steps": [{"wait": 10000000}]})j");
  const std::string outFile = (dir / "out.txt").string();
  const std::string cmd = "exec " + std::string(RADA_BINARY) + " play --scene " + (dir / "scene").string() +
                          " --scenario " + (dir / "endless.json").string() + " --fps 1000 --max-time 20000000 >" +
                          outFile;
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  std::string seen;
  int status = 0;
  bool exited = false;
  // Waits for the first line, or for the program to end (which it should not); gives up after
  // a minute, far beyond the moment the line is written.
  for (int polls = 0; seen.find('\n') == std::string::npos && !exited && polls < 6000; ++polls) {
    usleep(10000);
    seen = Read(outFile);
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_FALSE(exited) << "the run ended: " << seen;
  EXPECT_EQ(seen.rfind("Playing with a fresh data folder: ", 0), 0u) << seen;
  const std::string prefix = "Playing with a fresh data folder: ";
  if (seen.rfind(prefix, 0) == 0) fs::remove_all(seen.substr(prefix.size(), seen.find('\n') - prefix.size()));
}

}  // namespace
}  // namespace rada
