#pragma once
// The base of a component that amends every run configuration of the AR service's sessions
// (image detection, for instance). It keeps whether it has been initialized and whether its
// feature is switched on; each switch asks the service for a configuration change.

#include "platform/ar/ARTypes.h"
#include "platform/scene/Component.h"

namespace rada {

class ARConfigurationContributor : public Component {
 public:
  // Runs at most once: registers with the AR service, then OnInitialized().
  void Initialize();
  bool initialized() const { return initialized_; }

  bool featureEnabled() const { return featureEnabled_; }
  // Switching on initializes first when needed; either switch then calls OnFeatureEnabled or
  // OnFeatureDisabled, which derived components use to ask for a configuration change.
  void SetFeatureEnabled(bool enabled);

  // Called by the service for every run configuration it builds.
  virtual void AmendConfiguration(ARConfiguration& config) = 0;

  // When set in the scene, the component initializes when it wakes up and its feature follows
  // its own enabled state.
  bool _followComponentLifecycle = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  ARConfigurationContributor() = default;
  ARConfigurationContributor(const ARConfigurationContributor& o)
      : Component(o), _followComponentLifecycle(o._followComponentLifecycle) {}

  virtual void OnInitialized() {}
  virtual void OnFeatureEnabled() {}
  virtual void OnFeatureDisabled() {}
  // Asks the AR service to run the current session again with amended configurations.
  void RequestConfigurationChange();

 private:
  bool initialized_ = false;
  bool featureEnabled_ = false;
};

}  // namespace rada
