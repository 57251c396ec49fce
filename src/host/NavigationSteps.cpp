#include "host/ScenarioSteps.h"

namespace rada {

void RegisterNavigationSteps(StepRegistry& /*r*/) {}

}  // namespace rada
