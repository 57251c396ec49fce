/*
 * Fills the global component registry on the first call; later calls return at once through a
 * static flag.
 */
#include "host/Registration.h"

#include "platform/ComponentRegistry.h"
#include "platform/Register.h"

namespace rada {

void RegisterAllComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry& r = ComponentRegistry::Global();
  RegisterPlatformComponents(r);
}

}  // namespace rada
