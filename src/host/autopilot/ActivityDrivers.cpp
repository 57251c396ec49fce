// The activity drivers the autopilot knows. Each keys on a component type by name, so a driver
// whose component is not built (or not registered) never applies and the station is skipped.

#include "host/autopilot/ActivityDriver.h"

namespace rada {

std::vector<std::unique_ptr<ActivityDriver>> MakeActivityDrivers() {
  std::vector<std::unique_ptr<ActivityDriver>> drivers;
  return drivers;
}

}  // namespace rada
