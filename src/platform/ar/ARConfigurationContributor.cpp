/*
 * Connects a component's feature switch to the AR service, driven by outside calls or, with the
 * lifecycle flag set, by waking, enabling and disabling. Both ways go through Initialize and
 * SetFeatureEnabled; in a scene without an AR service, registering and change requests are
 * skipped.
 */
#include "platform/ar/ARConfigurationContributor.h"

#include "platform/ar/ARService.h"
#include "platform/scene/Scene.h"

namespace rada {

void ARConfigurationContributor::Initialize() {
  if (initialized_) return;
  // Set before registering, so a call that comes back here from OnInitialized returns at once.
  initialized_ = true;
  if (IARService* ar = scene().services().ar) ar->RegisterContributor(*this);
  OnInitialized();
}

void ARConfigurationContributor::SetFeatureEnabled(bool enabled) {
  if (enabled && !initialized_) Initialize();
  // Stored before the hook runs, so the hook already reads the new state.
  featureEnabled_ = enabled;
  if (enabled) {
    OnFeatureEnabled();
    return;
  }
  OnFeatureDisabled();
}

void ARConfigurationContributor::Awake() {
  if (_followComponentLifecycle) Initialize();
}

void ARConfigurationContributor::OnEnable() {
  if (_followComponentLifecycle) SetFeatureEnabled(true);
}

void ARConfigurationContributor::OnDisable() {
  if (_followComponentLifecycle) SetFeatureEnabled(false);
}

void ARConfigurationContributor::RequestConfigurationChange() {
  if (IARService* ar = scene().services().ar) ar->RequestConfigurationChange();
}

}  // namespace rada
