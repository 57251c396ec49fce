// The activity drivers the autopilot knows. Each keys on a component type by name, so a driver
// whose component is not built (or not registered) never applies and the station is skipped.

#include "host/autopilot/ActivityDriver.h"
#include "host/autopilot/DialogueDriver.h"
#include "host/autopilot/LibleDriver.h"
#include "host/autopilot/SearchDriver.h"

namespace rada {

std::vector<std::unique_ptr<ActivityDriver>> MakeActivityDrivers() {
  std::vector<std::unique_ptr<ActivityDriver>> drivers;
  drivers.push_back(std::make_unique<DialogueDriver>());
  drivers.push_back(std::make_unique<SearchDriver>());
  drivers.push_back(std::make_unique<LibleDriver>());
  return drivers;
}

}  // namespace rada
