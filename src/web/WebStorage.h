#pragma once
// The data folder in the browser: files in the module's memory file system, as on the desktop,
// and a list of what changed for the page to keep in the Origin Private File System (or
// localStorage). The page restores those files into the folder before the game starts, so a
// reload resumes from the save.

#include <string>
#include <vector>

#include "platform/device/Storage.h"

namespace rada {

class WebStorage final : public IStorage {
 public:
  explicit WebStorage(std::string root) : files_(root), root_(std::move(root)) {}

  std::string persistentDataPath() const override { return files_.persistentDataPath(); }
  bool Exists(const std::string& path) const override { return files_.Exists(path); }
  std::optional<uint64_t> FileSize(const std::string& path) const override { return files_.FileSize(path); }
  void Create(const std::string& path) override;
  void WriteAllText(const std::string& path, std::string_view text) override;
  std::string ReadAllText(const std::string& path) const override { return files_.ReadAllText(path); }
  void Delete(const std::string& path) override;
  void Move(const std::string& from, const std::string& to) override;

  // A file of the data folder that changed since the last call: its name in the folder, and
  // whether it is gone. Each name once, in the order of its last change; files outside the
  // folder or in folders below it are not kept.
  struct Change {
    std::string name;
    bool deleted = false;
    friend bool operator==(const Change&, const Change&) = default;
  };
  std::vector<Change> TakeChanges();

 private:
  void Changed(const std::string& path, bool deleted);

  FileStorage files_;
  std::string root_;
  std::vector<Change> changes_;
};

}  // namespace rada
