#include "ar/CharacterOrientationController.h"

#include <cmath>

#include "ar/ARPrefabManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(CharacterOrientationController)

void CharacterOrientationController::Start() {
  GameObject* ar = scene().FindWithTag("AR");
  _arPrefabManager = ar != nullptr ? ar->GetComponent<ARPrefabManager>() : nullptr;
}

void CharacterOrientationController::Update() {
  // The camera is looked up every frame: a session restart brings a new one.
  if (!_arPrefabManager || !_arPrefabManager->_camera) return;
  const Vec3 camera = _arPrefabManager->_camera->transform().position();
  const Vec3 self = transform().position();
  const Vec3 target(camera.x, self.y, camera.z);
  // A camera straight above or below gives no direction to turn to; keep the current one.
  if (glm::length(target - self) < 1e-5f) return;
  transform().LookAt(target, Vec3(0, 1, 0));
}

}  // namespace rada
