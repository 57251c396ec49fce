#pragma once
// A fresh folder of its own under the system's temporary folder (mkdtemp), so two runs of the
// tests on one machine never share one.

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rada::test {

// Makes TMPDIR/<prefix>XXXXXX; the caller removes it.
inline std::filesystem::path MakeTempFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
  }
  return pattern;
}

}  // namespace rada::test
