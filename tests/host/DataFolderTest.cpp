// One run at a time on a data folder: a second `rada play` stops at once, touching nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/device/DataFolderLock.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderLock, ASecondRunOnALockedFolderStopsAtOnce) {
  const fs::path dir = test::MakeTempFolder("rada-lock-");
  const fs::path data = dir / "data";
  const std::string cmd = std::string(RADA_BINARY) + " play --quiet --data-dir " + data.string() + " --log " +
                          (dir / "run.log").string() + " >" + (dir / "out.txt").string() + " 2>" +
                          (dir / "err.txt").string();
  std::ofstream(dir / "run.log") << "the first run's log";
  {
    DataFolderLock first(data);
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(test::Read(dir / "err.txt"), "rada: the data folder " + data.string() +
                                               " is in use by another rada run; wait for it to end or give "
                                               "another --data-dir\n");
    EXPECT_FALSE(fs::exists(data / "store.json"));
    EXPECT_EQ(test::Read(dir / "run.log"), "the first run's log");
    // The lock is the process's: a second lock in this one is refused as well.
    EXPECT_THROW(DataFolderLock{data}, DataFolderInUse);
  }
  // Let go, the folder takes the next run.
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::Read(dir / "err.txt");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rada
