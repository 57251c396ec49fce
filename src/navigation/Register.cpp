#include "navigation/Register.h"

#include "platform/ComponentRegistry.h"

namespace rada {

void RegisterNavigationComponents(ComponentRegistry& /*r*/) {}

}  // namespace rada
