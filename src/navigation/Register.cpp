/*
 * Adds the compass, the map and the marker to the component registry, each under its class name as
 * text.
 */
#include "navigation/Register.h"

#include "navigation/CompassBehaviour.h"
#include "navigation/MapController.h"
#include "navigation/UserPositionController.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterNavigationComponents(ComponentRegistry& r) {
  r.Add<CompassBehaviour>("CompassBehaviour");
  r.Add<MapController>("MapController");
  r.Add<UserPositionController>("UserPositionController");
}

}  // namespace rada
