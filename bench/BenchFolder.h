#pragma once
// A fresh folder of its own under the system's temporary folder, removed with the object, so
// that two benchmark runs on one machine never share one.

#include <filesystem>
#include <string>
#include <system_error>

#include "support/TempFolder.h"

namespace rada::bench {

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& prefix) : path_(test::MakeTempFolder(prefix + "-")) {}
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace rada::bench
