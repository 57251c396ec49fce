#include "activities/Register.h"

#include "platform/ComponentRegistry.h"

namespace rada {

void RegisterActivitiesComponents(ComponentRegistry& /*r*/) {}

}  // namespace rada
