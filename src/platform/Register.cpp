#include "platform/Register.h"

#include "platform/ComponentRegistry.h"

namespace rada {

void RegisterPlatformComponents(ComponentRegistry& /*r*/) {}

}  // namespace rada
