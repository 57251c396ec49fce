// The `rada play` command as a user runs it: exit codes, messages, the log file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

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

TEST_F(CliTest, HelpNamesTheOptions) {
  EXPECT_EQ(Rada("play --help"), 0);
  for (const char* option :
       {"--scene", "--scenario", "--data-dir", "--log", "--fps", "--culture", "--seed", "--quiet"}) {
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
  EXPECT_EQ(err, (dir / "fails.json").string() +
                     ":1:12: step 1 (expect): expected \"Hello\" to read \"Tere\", it reads \"Tere, Palamuse!\"\n");

  Write("bad.json", "{\"steps\": [{\"wait\": \"long\"}]}");
  EXPECT_EQ(Rada(Play("bad.json")), 2);
  EXPECT_EQ(err, (dir / "bad.json").string() + ":1:21: expected a number, got a string\n");

  std::ofstream(dir / "scene" / "scene.json")
      << "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Nope\"}]}]}";
  EXPECT_EQ(Rada(Play("ok.json")), 2);
  EXPECT_EQ(err, (dir / "scene" / "scene.json").string() + ":1:52: object \"A\": unknown component type \"Nope\"\n");

  EXPECT_EQ(Rada(Play("ok.json") + " --fps 0"), 2);
  EXPECT_EQ(Rada(Play("missing.json")), 2);
  EXPECT_EQ(err, (dir / "missing.json").string() + ": cannot read the file\n");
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

}  // namespace
}  // namespace rada
