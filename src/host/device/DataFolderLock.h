#pragma once
// One run at a time on a data folder: an exclusive flock on the file ".rada.lock" in it, held
// while the object lives and let go by the system when the process ends, however it ends.

#include <filesystem>
#include <stdexcept>

namespace rada {

class DataFolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataFolderLock {
 public:
  static constexpr const char* kFileName = ".rada.lock";

  // Makes the folder when missing and takes the lock without waiting. Throws DataFolderInUse when another run holds it,
  // and std::runtime_error naming the file and the reason when the lock file cannot be opened.
  explicit DataFolderLock(const std::filesystem::path& folder);
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

 private:
  int fd_ = -1;
};

}  // namespace rada
