#include "ar/Register.h"

#include "platform/ComponentRegistry.h"

namespace rada {

void RegisterArComponents(ComponentRegistry& /*r*/) {}

}  // namespace rada
