// The reader of `rada calibrate --json` files, as `--merge` reads them.

#include <string_view>

#include "host/calibrate/CalibrationFile.h"
#include "loader/Json.h"
#include "tests/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const rada::CalibrationResult r =
        rada::ParseCalibrationFile(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    // What was accepted must print and write back without trouble.
    (void)r.Table();
    (void)r.Json();
  } catch (const rada::json::InputError&) {
  }
  return 0;
}
