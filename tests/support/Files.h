#pragma once
// Reading what a run wrote: logs, console output, save files, reports.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rada::test {

// The whole file as bytes; empty when it cannot be read.
inline std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace rada::test
