#pragma once
// A fresh folder of its own under the system's temporary folder, removed with the object, so
// that two benchmark runs on one machine never share one.

#include <string>

#include "host/device/TempFolder.h"

namespace rada::bench {

class BenchFolder : public ScopedTempFolder {
 public:
  explicit BenchFolder(const std::string& prefix) : ScopedTempFolder(prefix + "-") {}
};

}  // namespace rada::bench
