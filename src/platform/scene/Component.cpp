/*
 * Switches a component on and off and forwards its other requests to the owner's scene. The
 * forwarding methods need an owner; SetEnabled and isActiveAndEnabled also work without one.
 */
#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Set before any step runs, so a step that reads the flag sees the new value.
  enabled_ = enabled;
  if (owner_ == nullptr || owner_->isTemplate() || owner_->scene().loading() || !owner_->activeInHierarchy()) return;
  Scene& s = owner_->scene();
  if (enabled) {
    // Awake runs once, ahead of the first enable step.
    if (!awoken_) {
      awoken_ = true;
      s.Guard([&] { Awake(); });
    }
    s.RunEnable(*this);
  } else {
    s.RunDisable(*this);
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ != nullptr && owner_->activeInHierarchy(); }

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
DebugLog& Component::Debug() const { return owner_->scene().log(); }
float Component::DeltaTime() const { return owner_->scene().deltaTime(); }

void Component::StartRoutine(Routine r) { owner_->scene().StartRoutine(*this, std::move(r)); }
void Component::StopAllRoutines() { owner_->scene().StopRoutines(*this); }

}  // namespace rada
