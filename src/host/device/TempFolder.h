#pragma once
// Folders of their own under the system's temporary folder (mkdtemp), so that two runs on one
// machine never share one: fresh data folders, a calibration run's, a resume check's.

#include <filesystem>
#include <string_view>

namespace rada {

// Makes TMPDIR/<prefix>XXXXXX and returns it; the caller removes it. Throws
// std::runtime_error naming the folder and the reason when it cannot.
std::filesystem::path MakeTempFolder(std::string_view prefix);
// The same inside `parent`.
std::filesystem::path MakeTempFolder(std::string_view prefix, const std::filesystem::path& parent);

// A folder held in memory (tmpfs: /dev/shm when it is one and writable), else TMPDIR: for data
// folders deleted right after a run, whose durable writes need not reach a disk.
std::filesystem::path MemoryTempDirectory();

// A temporary folder removed, with everything in it, when the object goes.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(std::string_view prefix) : path_(MakeTempFolder(prefix)) {}
  ScopedTempFolder(std::string_view prefix, const std::filesystem::path& parent)
      : path_(MakeTempFolder(prefix, parent)) {}
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
  ~ScopedTempFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace rada
