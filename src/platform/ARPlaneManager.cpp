/*
 * Passes the component's enabled state on to the AR service's plane detection, and does nothing
 * when the scene has no such service.
 */
#include "platform/ARPlaneManager.h"

#include "platform/ARService.h"
#include "platform/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(ARPlaneManager)

void ARPlaneManager::OnEnable() { Apply(true); }

void ARPlaneManager::OnDisable() { Apply(false); }

void ARPlaneManager::Apply(bool enabled) {
  if (IARService* ar = scene().services().ar) ar->SetPlaneDetection(enabled);
}

}  // namespace rada
