/*
 * Makes uniquely named folders, on disk or in memory, and removes a scoped one when its owner
 * goes.
 */
#include "host/device/TempFolder.h"

#include <stdlib.h>
#include <sys/statfs.h>
#include <unistd.h>
#if __has_include(<linux/magic.h>)
#include <linux/magic.h>
#else
// The kernel's file-system number of tmpfs; emscripten's libc has statfs but not the header.
#define TMPFS_MAGIC 0x01021994
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rada {

std::filesystem::path MakeTempFolder(std::string_view prefix) {
  return MakeTempFolder(prefix, std::filesystem::temp_directory_path());
}

std::filesystem::path MakeTempFolder(std::string_view prefix, const std::filesystem::path& parent) {
  std::string pattern = (parent / prefix).string() + "XXXXXX";
  // mkdtemp replaces the six X's in place, so `pattern` then holds the real name: "run-XXXXXX" may
  // become "run-a1B2c3".
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
  }
  return pattern;
}

std::filesystem::path MemoryTempDirectory() {
  constexpr const char* kShm = "/dev/shm";
  struct statfs fs {};
  // The type is tested because /dev/shm can also be a plain directory on disk; creating entries
  // needs both write and search permission.
  if (statfs(kShm, &fs) == 0 && fs.f_type == TMPFS_MAGIC && access(kShm, W_OK | X_OK) == 0) return kShm;
  return std::filesystem::temp_directory_path();
}

ScopedTempFolder::~ScopedTempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace rada
