/*
 * Fills the global component registry once per process, platform types first, then those of the
 * game.
 */
#include "tour/Registration.h"

#include "activities/Register.h"
#include "ar/Register.h"
#include "navigation/Register.h"
#include "platform/Register.h"
#include "platform/scene/ComponentRegistry.h"
#include "tour/Register.h"

namespace rada {

void RegisterAllComponents() {
  static bool done = false;
  if (done) return;
  // Set before the registrations run, so a nested call returns at once.
  done = true;
  ComponentRegistry& r = ComponentRegistry::Global();
  RegisterPlatformComponents(r);
  RegisterTourComponents(r);
  RegisterNavigationComponents(r);
  RegisterArComponents(r);
  RegisterActivitiesComponents(r);
}

}  // namespace rada
