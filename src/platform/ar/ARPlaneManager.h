#pragma once
// The plane-detection component: switched on, the AR service detects surfaces (each one is
// reported as a plane anchor); switched off, detection stops and the planes found so far stay.

#include "platform/scene/Component.h"

namespace rada {

class ARPlaneManager : public Component {
  RADA_COMPONENT(ARPlaneManager)

 public:
  template <class Visit>
  void Fields(Visit& /*v*/) {}

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(bool enabled);
};

}  // namespace rada
