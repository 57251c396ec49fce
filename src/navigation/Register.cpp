#include "navigation/Register.h"

#include "navigation/CompassBehaviour.h"
#include "navigation/MapController.h"
#include "navigation/UIController.h"
#include "navigation/UserPositionController.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterNavigationComponents(ComponentRegistry& r) {
  using SetText1 = void (UIController::*)(const std::string&);
  using SetText2 = void (UIController::*)(const std::string&, float);
  // SetNextLocation takes a picture and SetNextLocationImage only a picture: not button operations.
  r.Add<UIController>("UIController")
      .Operation<static_cast<SetText1>(&UIController::SetLocationText)>("SetLocationText")
      .Operation<static_cast<SetText2>(&UIController::SetLocationText)>("SetTimedLocationText")
      .Operation<&UIController::SetTutorialText>("SetTutorialText")
      .Operation<&UIController::SetNextLocationButtonText>("SetNextLocationButtonText")
      .Operation<&UIController::SetNextLocationName>("SetNextLocationName")
      .Operation<&UIController::SetNextLocationAddress>("SetNextLocationAddress")
      .Operation<&UIController::ToggleUI>("ToggleUI")
      .Operation<&UIController::ToggleCompass>("ToggleCompass")
      .Operation<&UIController::ToggleLocation>("ToggleLocation")
      .Operation<&UIController::ToggleLocationText>("ToggleLocationText")
      .Operation<&UIController::ToggleNextLocationButton>("ToggleNextLocationButton")
      .Operation<&UIController::ToggleNextLocationNavigation>("ToggleNextLocationNavigation")
      .Operation<&UIController::ToggleTutorialText>("ToggleTutorialText")
      .Operation<&UIController::ToggleCameraShutterButton>("ToggleCameraShutterButton")
      .Operation<&UIController::ToggleHelpButton>("ToggleHelpButton")
      .Operation<&UIController::ToggleHelpMenu>("ToggleHelpMenu")
      .Operation<&UIController::ToggleMapWrapper>("ToggleMapWrapper")
      .Operation<&UIController::ToggleNeedle>("ToggleNeedle")
      .Operation<&UIController::ToggleDebug>("ToggleDebug")
      .Operation<&UIController::ResizeDistance>("ResizeDistance")
      .Operation<&UIController::ResizeDistanceText>("ResizeDistanceText");
  r.Add<CompassBehaviour>("CompassBehaviour");
  r.Add<MapController>("MapController");
  r.Add<UserPositionController>("UserPositionController");
}

}  // namespace rada
