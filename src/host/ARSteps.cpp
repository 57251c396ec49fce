#include "host/ScenarioSteps.h"

namespace rada {

void RegisterArSteps(StepRegistry& /*r*/) {}

}  // namespace rada
