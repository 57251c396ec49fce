/*
 * Registers the AR components under the names scenes use for them, and attaches named operations
 * to two of them: ARPrefabManager and Debugger.
 */
#include "ar/Register.h"

#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "ar/CharacterOrientationController.h"
#include "ar/Debugger.h"
#include "ar/ImageDetection.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "platform/ar/ARPlaneManager.h"
#include "platform/ar/ARSession.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterArComponents(ComponentRegistry& r) {
  // The name is a string of its own and does not follow a renamed class. Scenes refer to
  // components by it, so it has to change together with them.
  r.Add<ARPrefabManager>("ARPrefabManager")
      .Operation<&ARPrefabManager::ClearARObjects>("ClearARObjects")
      .Operation<&ARPrefabManager::RestartARSession>("RestartARSession")
      .Operation<&ARPrefabManager::ApplyGlobalOffset>("ApplyGlobalOffset");
  r.Add<ARImageDetectionManager>("ARImageDetectionManager");
  r.Add<ImageDetection>("ImageDetection");
  r.Add<SpawnPrefabOnPlane>("SpawnPrefabOnPlane");
  r.Add<Debugger>("Debugger").Operation<&Debugger::Reset>("Reset");
  r.Add<CharacterOrientationController>("CharacterOrientationController");
  // The AR service's own components; the scene names them like any other.
  r.Add<ARSession>("ARSession");
  r.Add<ARPlaneManager>("ARPlaneManager");
}

}  // namespace rada
