#include "tour/Register.h"

#include "platform/ComponentRegistry.h"

namespace rada {

void RegisterTourComponents(ComponentRegistry& /*r*/) {}

}  // namespace rada
