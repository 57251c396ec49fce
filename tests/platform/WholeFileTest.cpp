// Files written whole: a temporary file beside the target, synced and renamed; links at either
// name are never written through; a failure says why and leaves nothing behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/device/TempFolder.h"
#include "platform/device/Storage.h"
#include "platform/device/WholeFile.h"
#include "support/Files.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct WholeFileTest : ::testing::Test {
  ScopedTempFolder folder{"rada-wholefile-"};
  fs::path At(const char* name) const { return folder.path() / name; }
};

TEST_F(WholeFileTest, ReplacesAFileAndNeverFollowsALink) {
  std::ofstream(At("victim")) << "precious";
  std::ofstream(At("old.txt")) << "old";
  // Links planted at the target and at its temporary name, and a leftover of a write cut short.
  fs::create_symlink(At("victim"), At("a.txt"));
  fs::create_symlink(At("victim"), At("b.txt.tmp"));
  std::ofstream(At("old.txt.tmp")) << "cut short";
  WriteWholeFile(At("a.txt").string(), "new a");
  WriteWholeFile(At("b.txt").string(), "new b");
  WriteWholeFile(At("old.txt").string(), "new");
  EXPECT_EQ(test::Read(At("victim")), "precious");
  EXPECT_FALSE(fs::is_symlink(At("a.txt")));
  EXPECT_EQ(test::Read(At("a.txt")), "new a");
  EXPECT_EQ(test::Read(At("b.txt")), "new b");
  EXPECT_EQ(test::Read(At("old.txt")), "new");
  for (const char* left : {"a.txt.tmp", "b.txt.tmp", "old.txt.tmp"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(At(left)))) << left;
  }
}

TEST_F(WholeFileTest, WithoutReplaceATakenNameStays) {
  std::ofstream(At("taken.png")) << "first";
  std::string error;
  const int dir = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  const int err = WriteWholeFileAt(dir, "taken.png", "second", WholeFileOptions{.replace = false}, "taken.png", error);
  ::close(dir);
  EXPECT_EQ(err, EEXIST);
  EXPECT_EQ(test::Read(At("taken.png")), "first");
  EXPECT_FALSE(fs::exists(At("taken.png.tmp")));
}

TEST_F(WholeFileTest, AFailedWriteSaysWhyAndLeavesTheOldFile) {
  std::ofstream(At("store.json")) << "{\"old\":1}";
  // A file size limit fails the write midway as a full disk does, with a reason of its own.
  struct rlimit before {};
  ::getrlimit(RLIMIT_FSIZE, &before);
  auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string what;
  try {
    WriteWholeFile(At("store.json").string(), std::string(10000, 'x'));
  } catch (const StorageError& e) {
    what = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(what, "cannot write " + At("store.json").string() + ": File too large");
  EXPECT_EQ(test::Read(At("store.json")), "{\"old\":1}");
  EXPECT_FALSE(fs::exists(At("store.json.tmp")));
  try {
    WriteWholeFile(At("no/such/file").string(), "x");
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const StorageError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot open folder " + At("no/such").string() + ": No such file or directory");
  }
}

}  // namespace
}  // namespace rada
