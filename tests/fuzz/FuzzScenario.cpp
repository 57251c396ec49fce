// The scenario reader: a whole scenario file, every step's arguments included (the autopilot's
// model of people too), read against the demo tour's folder.

#include <filesystem>
#include <string_view>

#include "host/autopilot/Autopilot.h"
#include "loader/Json.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioSteps.h"
#include "tests/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    rada::RegisterAllSteps();
    rada::RegisterAutopilotSteps(rada::StepRegistry::Global());
    return true;
  }();
  (void)registered;
  static const std::filesystem::path village = std::filesystem::path(RADA_SOURCE_DIR) / "scenes" / "village";
  try {
    rada::Scenario::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.scenario.json", village);
  } catch (const rada::json::InputError&) {
  }
  return 0;
}
