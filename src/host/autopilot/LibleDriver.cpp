/*
 * Waits while the LibleController is enabled, then finds the enabled SearchItemEnvironment whose
 * object bears the prefab's name and passes each later tick to the search driver, whose answer
 * becomes its own.
 */
#include "host/autopilot/LibleDriver.h"

#include "activities/LibleController.h"
#include "activities/SearchItemEnvironment.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/Scene.h"

namespace rada {

bool LibleDriver::Tick(AutopilotHands& hands, Component& component) {
  auto* lible = dynamic_cast<LibleController*>(&component);
  if (lible == nullptr) return true;
  if (lible->enabled()) return false;  // still talking
  if (!created_) {
    const GameObject* prefab = lible->_prefabToBeInstantiated.get();
    for (const auto& o : hands.session().scene().objects()) {
      auto* s = o->GetComponent<SearchItemEnvironment>();
      // Matched by name; the last match wins.
      if (s != nullptr && s->enabled() && prefab != nullptr && o->name() == prefab->name()) created_ = s;
    }
    if (!created_) return true;  // he made no search
  }
  return search_.Play(hands, *created_);
}

}  // namespace rada
