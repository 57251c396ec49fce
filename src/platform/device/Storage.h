#pragma once
// File storage of the device: the persistent data folder and whole-file operations on it.
// Failures throw StorageError with a message that names the path and the reason.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/device/WholeFile.h"

namespace rada {

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IStorage {
 public:
  virtual ~IStorage() = default;

  // The folder whose files survive a restart of the application (no trailing slash).
  virtual std::string persistentDataPath() const = 0;
  virtual bool Exists(const std::string& path) const = 0;
  // Size in bytes, or nothing when there is no such file.
  virtual std::optional<uint64_t> FileSize(const std::string& path) const = 0;
  // Creates an empty file (closed at once); an existing one is left as it is.
  virtual void Create(const std::string& path) = 0;
  // Replaces the whole content. Either the old or the new content survives a crash.
  virtual void WriteAllText(const std::string& path, std::string_view text) = 0;
  virtual std::string ReadAllText(const std::string& path) const = 0;
  // Removes the file; a missing file is not an error.
  virtual void Delete(const std::string& path) = 0;
  // Renames `from` to `to`, replacing `to`.
  virtual void Move(const std::string& from, const std::string& to) = 0;
};

// Files on the local file system under one root folder. Writes go to "<path>.tmp" in the same
// folder, are flushed to the disk, then renamed over the file and the folder is synced.
class FileStorage final : public IStorage {
 public:
  explicit FileStorage(std::string root) : root_(std::move(root)) {}

  // The temporary file a write of `path` goes through.
  static std::string TempPathFor(const std::string& path) { return TempNameFor(path); }

  std::string persistentDataPath() const override { return root_; }
  bool Exists(const std::string& path) const override;
  std::optional<uint64_t> FileSize(const std::string& path) const override;
  void Create(const std::string& path) override;
  void WriteAllText(const std::string& path, std::string_view text) override;
  std::string ReadAllText(const std::string& path) const override;
  void Delete(const std::string& path) override;
  void Move(const std::string& from, const std::string& to) override;

  // Replaces the content in place, without the temporary file or syncing; for comparison in
  // benchmarks only, since a crash midway leaves a torn file.
  static void OverwriteInPlace(const std::string& path, std::string_view text);

 private:
  std::string root_;
};

}  // namespace rada
