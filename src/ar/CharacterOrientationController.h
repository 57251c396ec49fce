#pragma once
// Turns a character of placed AR content every frame so that it faces the AR camera while
// staying upright.

#include "platform/scene/Component.h"

namespace rada {

class ARPrefabManager;

class CharacterOrientationController : public Component {
  RADA_COMPONENT(CharacterOrientationController)

 public:
  template <class Visit>
  void Fields(Visit& v) {
    v("_arPrefabManager", _arPrefabManager, kPrivate);
  }

  void Start() override;
  void Update() override;

 private:
  Ref<ARPrefabManager> _arPrefabManager;
};

}  // namespace rada
