/*
 * Registers the tour's component types under text names, together with the methods that can be
 * called by name as operations. The names are plain strings apart from the C++ identifiers, so
 * renaming a method leaves its operation name as it was.
 */
#include "tour/Register.h"

#include "platform/scene/ComponentRegistry.h"
#include "tour/EndScreenController.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Store.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada {

void RegisterTourComponents(ComponentRegistry& r) {
  // HandleARMarkerScan is left out: it hands back the AR content to place, which its caller needs.
  r.Add<GameEventHandler>("GameEventHandler")
      .Operation<&GameEventHandler::EndLocationActivity>("EndLocationActivity")
      .Operation<&GameEventHandler::SkipLocation>("SkipLocation")
      .Operation<&GameEventHandler::ResetLocation>("ResetLocation")
      .Operation<&GameEventHandler::FinishGame>("FinishGame")
      .Operation<&GameEventHandler::DisableUnnecessaryFunctionalities>("DisableUnnecessaryFunctionalities");
  // NavigateToNextDestination takes the skipMonologue flag and, once the last station is current,
  // finishes the game instead of stepping on.
  r.Add<LocationNavigationHandler>("LocationNavigationHandler")
      .Operation<&LocationNavigationHandler::NavigateToNextDestination>("NavigateToNextDestination")
      .Operation<&LocationNavigationHandler::NavigateToNextDestinationPost>("NavigateToNextDestinationPost")
      .Operation<&LocationNavigationHandler::ReachedDestination>("ReachedDestination");
  r.Add<Timer>("Timer").Operation<&Timer::UpdateState>("UpdateState").Operation<&Timer::Reset>("Reset");
  // SaveState writes nothing until the store's start has loaded. LoadState sets the route one
  // station back, from a saved 3 to 2, and counts on a navigation step afterwards to make station
  // 3 current again.
  r.Add<Store>("Store")
      .Operation<&Store::SaveState>("SaveState")
      .Operation<&Store::LoadState>("LoadState")
      .Operation<&Store::Reset>("Reset");
  // Registered without operations. For the UIController below, SetLocationText is overloaded, so a
  // cast to SetText1 or SetText2 picks the version; each needs an operation name of its own, hence
  // SetTimedLocationText for the one with the extra float.
  r.Add<EndScreenController>("EndScreenController");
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
}

}  // namespace rada
