#include "tour/LocationNavigationHandler.h"

#include <stdexcept>
#include <string>

#include "activities/InnerMonologueHandler.h"
#include "ar/ARPrefabManager.h"
#include "ar/ImageDetection.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "navigation/CompassBehaviour.h"
#include "platform/scene/Required.h"
#include "platform/scene/Scene.h"
#include "tour/GameEventHandler.h"
#include "tour/Store.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(LocationNavigationHandler)

UIController& LocationNavigationHandler::UI() const { return Required(_UI, *this, "_UI"); }

CompassBehaviour& LocationNavigationHandler::Compass() const {
  return Required(_compassBehaviour, *this, "_compassBehaviour (the CompassBehaviour on _compass)");
}

void LocationNavigationHandler::Start() {
  _compassBehaviour = _compass ? _compass->GetComponent<CompassBehaviour>() : nullptr;
  if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
  if (GameObject* ar = scene().FindWithTag("AR")) {
    _imageDetection = ar->GetComponent<ImageDetection>();
    _planeSpawner = ar->GetComponent<SpawnPrefabOnPlane>();
    _arPrefabManager = ar->GetComponent<ARPrefabManager>();
  }
  _innerMonologue = GetComponent<InnerMonologueHandler>();
  _timer = GetComponent<Timer>();
  const auto* events = GetComponent<GameEventHandler>();

  UI().ToggleNextLocationNavigation(false);
  UI().ToggleLocation(false);
  activeLocations.clear();
  if (events != nullptr) activeLocations = events->_locationMap;
}

void LocationNavigationHandler::Update() {
  CompassBehaviour* compass = _compassBehaviour.get();
  if (compass == nullptr || !compass->startTracking || currentlyAtLocation) return;
  // A distance that is not a number fails the comparison, so it never counts as arrived.
  if (!(compass->_distanceToTargetCoordinates <= kArrivalDistance)) return;

  const Coordinates& points = compass->targetCoordinates;
  const auto heading = static_cast<int64_t>(compass->currentlyHeadingTowordsIndex);
  const auto count = points ? static_cast<int64_t>(points->size()) : 0;
  if (heading == count - 1) {
    ReachedDestination();
    return;
  }
  // A waypoint: say so, and clear it so that guidance moves on to the nearest point left. The
  // compass picks the next point only on the next fix, so until then this repeats each frame.
  // The tour's own text, not a copy: near a waypoint it is set again every frame.
  const GameEventHandler* events = GetComponent<GameEventHandler>();
  UI().SetLocationText(events != nullptr ? events->_texts.waypointHint : PlayerTexts::Defaults().waypointHint, 6);
  if (heading >= 0 && heading < count) (*points)[static_cast<size_t>(heading)] = Vec2(0, 0);
}

void LocationNavigationHandler::NavigateToNextDestination(bool skipMonologue) {
  if (currentLocationIndex == static_cast<int32_t>(activeLocations.size())) {
    Debug().Log("User ended the game");
    GameObject* controller = scene().FindWithTag("GameController");
    if (auto* events = controller != nullptr ? controller->GetComponent<GameEventHandler>() : nullptr) {
      events->FinishGame();
    }
    return;
  }
  // Only a save from a longer route could name a station past the end, and the save store starts
  // those over; refuse before any part of the step has happened.
  const size_t next = currentLocationIndex > 0 ? static_cast<size_t>(currentLocationIndex) : 0;
  if (next >= activeLocations.size()) {
    throw std::runtime_error("Station " + std::to_string(next + 1) + " is not on the route of " +
                             std::to_string(activeLocations.size()) + " stations");
  }
  Debug().Log("Navigate to next destination");
  Required(_timer, *this, "_timer").UpdateState(Timer::CurrentlyDoing::NavigatingSlow);

  std::optional<LocationSelection> previous;
  if (currentLocationIndex > 0) {
    previous = activeLocations[next - 1].location.locationSelection;
  } else {
    currentLocationIndex = 0;
  }
  currentLocationIndex = static_cast<int32_t>(next) + 1;
  currentLocation = activeLocations[next].location;

  if (auto* store = GetComponent<Store>()) store->SaveState();

  Compass().targetCoordinates = currentLocation.coordinates;
  // The jump to the new target is not walking.
  Compass()._isNewLocation = true;

  if (_imageDetection) _imageDetection->SetEnabled(false);
  if (_planeSpawner) _planeSpawner->SetEnabled(false);
  if (_arPrefabManager) _arPrefabManager->ClearARObjects();

  UI().ToggleLocationText(false);
  UI().ToggleNextLocationButton(false);
  UI().SetNextLocation(DisplayNameOf(currentLocation), currentLocation.address, currentLocation.image);

  if (skipMonologue || !_innerMonologue || !_innerMonologue->ShouldInitPostLocationActivity(previous)) {
    NavigateToNextDestinationPost();
  }
}

void LocationNavigationHandler::NavigateToNextDestinationPost() {
  UI().ToggleCompass(true);
  UI().ToggleNextLocationNavigation(true);
  UI().ToggleTutorialText(false);
  Compass().SetEnabled(true);
  currentlyAtLocation = false;
  if (auto* events = GetComponent<GameEventHandler>()) events->DisableUnnecessaryFunctionalities();
}

void LocationNavigationHandler::ReachedDestination() {
  Debug().Log("Reached destination " + ToString(currentLocation.locationSelection));
  currentlyAtLocation = true;
  UI().ToggleCompass(false);
  UI().ToggleNextLocationButton(false);
  UI().ToggleMapWrapper(false);
  UI().ToggleHelpButton(true);
  UI().ToggleLocationText(true);
  UI().SetLocationText(currentLocation.flavorText);
  if (_imageDetection) _imageDetection->SetEnabled(true);
  if (auto* events = GetComponent<GameEventHandler>()) events->DisableUnnecessaryFunctionalities();
}

}  // namespace rada
