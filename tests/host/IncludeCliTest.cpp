// Included fragments that cannot be read, as `rada check` and `rada play` say it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Runs the built binary through the shell against a scene folder in a temporary directory and
// compares exit code and printed text exactly. SetUp lays down what stays the same; the test
// rewrites scene.json for each case, and each run replaces the captured output.
struct IncludeCliTest : ::testing::Test {
  fs::path dir;
  std::string output;

  void SetUp() override {
    dir = test::MakeTempFolder("rada-include-");
    // A directory with a file's name, so that the include finds something at the path that is not
    // a file.
    fs::create_directories(dir / "scene" / "folder.json");
    std::ofstream(dir / "scene" / "a.json") << "{}";
    std::ofstream(dir / "walk.json") << R"j({"steps": [{"wait": 1}]})j";
  }
  void TearDown() override { fs::remove_all(dir); }

  int Rada(const std::string& args) {
    // The order of the redirections matters: stderr joins stdout only once that points at the
    // file.
    const std::string cmd = std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    output = test::Read(dir / "out.txt");
    // A run ended by a signal gives -1, which matches no expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(IncludeCliTest, AnUnreadableFragmentIsNamedAtItsIncludeByCheckAndPlayAlike) {
  const std::string scene = (dir / "scene").string();
  const std::string tooLong(300, 'x');  // past the 255 bytes a file name may have
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"nope.json", "cannot read the included fragment \"" + scene + "/nope.json\""},
      {tooLong + ".json", "cannot read the included fragment \"" + scene + "/" + tooLong + ".json\""},
      {"folder.json", "the included fragment \"" + scene + "/folder.json\" is a folder, not a file"},
  };
  for (const Case& c : cases) {
    // The bad name follows a readable fragment on a new line after two spaces, so its opening
    // quote is at 2:3.
    std::ofstream(dir / "scene" / "scene.json") << "{\"include\": [\"a.json\",\n  \"" + c.name + "\"]}";
    const std::string expected = "rada: " + scene + "/scene.json:2:3: " + c.message + "\n";
    EXPECT_EQ(Rada("check --scene " + scene), 2) << c.name;
    EXPECT_EQ(output, expected);
    EXPECT_EQ(Rada("play --scene " + scene + " --scenario " + (dir / "walk.json").string() + " --data-dir " +
                   (dir / "data").string()),
              2)
        << c.name;
    EXPECT_EQ(output, expected);
  }
}

}  // namespace
}  // namespace rada
