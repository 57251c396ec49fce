/*
 * Ties one AR session to the component's lifecycle and keeps the AR camera at the device's pose.
 * The session exists from Start to OnDestroy; outside that span the other callbacks do nothing, so
 * an OnEnable that comes before Start leaves running the session to CreateSession.
 */
#include "platform/ar/ARSession.h"

#include "platform/ar/ARService.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(ARSession)

IARService* ARSession::Service() const { return scene().services().ar; }

void ARSession::Start() {
  IARService* ar = Service();
  if (ar == nullptr || session_) return;
  session_ = ar->CreateSession();
  PoseCamera();
}

void ARSession::OnEnable() {
  if (IARService* ar = Service(); ar != nullptr && session_) ar->ResumeSession(*session_);
}

void ARSession::OnDisable() {
  if (IARService* ar = Service(); ar != nullptr && session_) ar->PauseSession(*session_);
}

void ARSession::Update() {
  IARService* ar = Service();
  if (ar == nullptr || !session_) return;
  PoseCamera();
  ar->UpdateSession(*session_);
}

void ARSession::OnDestroy() {
  if (IARService* ar = Service(); ar != nullptr && session_) ar->EndSession(*session_);
  session_.reset();
}

void ARSession::PoseCamera() {
  IARService* ar = Service();
  GameObject* camera = gameObject()->GetChild(0);
  if (ar == nullptr || camera == nullptr) return;
  Transform& pose = camera->transform();
  const Transform& root = transform();
  // Under a parent the session object's pose has more to it than its own fields.
  const bool atRoot = gameObject()->parent() == nullptr;
  Posed now{ar->cameraPosition(), ar->cameraRotation(), root.localPosition(), root.localRotation(),
            root.localScale(),    pose.localPosition(), pose.localRotation()};
  // The comparison includes the camera's own local pose, so a camera moved by other code is posed
  // again even when the device stood still.
  if (atRoot && posed_ && *posed_ == now) return;
  pose.SetPositionAndRotation(now.devicePosition, now.deviceRotation);
  // Read back because the world pose was turned into local values; `now` still holds those from
  // before the write, which would not match next time.
  now.localPosition = pose.localPosition();
  now.localRotation = pose.localRotation();
  if (atRoot) {
    posed_ = now;
  } else {
    // Forgotten, so that an object moved back to the root is posed afresh once.
    posed_.reset();
  }
}

}  // namespace rada
