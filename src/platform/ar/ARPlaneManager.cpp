/*
 * Mirrors the component's enabled state into the AR service's plane detection switch; a scene
 * without that service is left alone.
 */
#include "platform/ar/ARPlaneManager.h"

#include "platform/ar/ARService.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(ARPlaneManager)

void ARPlaneManager::OnEnable() { Apply(true); }

void ARPlaneManager::OnDisable() { Apply(false); }

void ARPlaneManager::Apply(bool enabled) {
  if (IARService* ar = scene().services().ar) ar->SetPlaneDetection(enabled);
}

}  // namespace rada
