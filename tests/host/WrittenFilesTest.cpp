// The files the commands write besides the save (`shot`, `--report`, `calibrate --json`): whole,
// at the name asked for, never through a link planted there, and a failure names the reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

struct Case {
  const char* what;
  std::string args;    // OUT stands for the file written
  std::string starts;  // the written file's first bytes
};

std::string With(std::string args, const fs::path& out) {
  for (size_t at; (at = args.find("OUT")) != std::string::npos;) args.replace(at, 3, out.string());
  return args;
}

TEST(WrittenFiles, AreWholeAndReplaceALinkWithoutWritingThroughIt) {
  const fs::path dir = test::MakeTempFolder("rada-written-");
  const std::string scene =
      " --scene " + kVillage.string() + " --scenario " + (kVillage / "demo.scenario.json").string();
  const Case cases[] = {
      {"shot", "shot" + scene + " --at 2 OUT", "\x89PNG"},
      {"report", "play --quiet --max-time 20" + scene + " --report OUT", "<!DOCTYPE html>"},
      {"calibration", "calibrate --runs 1 --json OUT", "{"},
  };
  auto rada = [&](const std::string& args) {
    const std::string cmd =
        std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = dir / (std::string(c.what) + ".out");
    std::ofstream(dir / "victim.txt", std::ios::trunc) << "precious";
    fs::create_symlink(dir / "victim.txt", out);
    // A run cut off by --max-time fails (1), and still writes its report.
    EXPECT_LE(rada(With(c.args, out)), 1) << test::Read(dir / "err.txt");
    EXPECT_EQ(test::Read(dir / "victim.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(test::Read(out).rfind(c.starts, 0), 0u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(out.string() + ".tmp"))));

    // Into a folder that is not there: said before anything runs, exit 2.
    const fs::path missing = dir / "no" / "such" / "file";
    EXPECT_EQ(rada(With(c.args, missing)), 2);
    EXPECT_NE(test::Read(dir / "err.txt")
                  .find(missing.string() + ": the folder " + missing.parent_path().string() + " does not exist\n"),
              std::string::npos)
        << test::Read(dir / "err.txt");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rada
