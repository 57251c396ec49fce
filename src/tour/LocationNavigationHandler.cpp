#include "tour/LocationNavigationHandler.h"

#include <stdexcept>
#include <string>

#include "activities/InnerMonologueHandler.h"
#include "ar/ARPrefabManager.h"
#include "ar/ImageDetection.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "navigation/CompassBehaviour.h"
#include "navigation/UIController.h"
#include "platform/Scene.h"
#include "tour/GameEventHandler.h"
#include "tour/Store.h"
#include "tour/Timer.h"

namespace rada {

RADA_COMPONENT_IMPL(LocationNavigationHandler)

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

  _UI->ToggleNextLocationNavigation(false);
  _UI->ToggleLocation(false);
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
  _UI->SetLocationText("Veidi on veel minna!", 6);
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
  Debug().Log("Navigate to next destination");
  _timer->UpdateState(Timer::CurrentlyDoing::NavigatingSlow);

  std::optional<LocationSelection> previous;
  size_t next = 0;
  if (currentLocationIndex > 0) {
    previous = activeLocations[static_cast<size_t>(currentLocationIndex - 1)].location.locationSelection;
    next = static_cast<size_t>(currentLocationIndex);
  } else {
    currentLocationIndex = 0;
  }
  if (next >= activeLocations.size()) {
    // Only a save from a longer route gets here, and the save store starts those over.
    throw std::runtime_error("Station " + std::to_string(next + 1) + " is not on the route of " +
                             std::to_string(activeLocations.size()) + " stations");
  }
  currentLocationIndex = static_cast<int32_t>(next) + 1;
  currentLocation = activeLocations[next].location;

  if (auto* store = GetComponent<Store>()) store->SaveState();

  _compassBehaviour->targetCoordinates = currentLocation.coordinates;
  // The jump to the new target is not walking.
  _compassBehaviour->_isNewLocation = true;

  if (_imageDetection) _imageDetection->SetEnabled(false);
  if (_planeSpawner) _planeSpawner->SetEnabled(false);
  if (_arPrefabManager) _arPrefabManager->ClearARObjects();

  _UI->ToggleLocationText(false);
  _UI->ToggleNextLocationButton(false);
  _UI->SetNextLocation(ToString(currentLocation.locationSelection), currentLocation.address, currentLocation.image);

  if (skipMonologue || !_innerMonologue || !_innerMonologue->ShouldInitPostLocationActivity(previous)) {
    NavigateToNextDestinationPost();
  }
}

void LocationNavigationHandler::NavigateToNextDestinationPost() {
  _UI->ToggleCompass(true);
  _UI->ToggleNextLocationNavigation(true);
  _UI->ToggleTutorialText(false);
  _compassBehaviour->SetEnabled(true);
  currentlyAtLocation = false;
  if (auto* events = GetComponent<GameEventHandler>()) events->DisableUnnecessaryFunctionalities();
}

void LocationNavigationHandler::ReachedDestination() {
  Debug().Log("Reached destination " + ToString(currentLocation.locationSelection));
  currentlyAtLocation = true;
  _UI->ToggleCompass(false);
  _UI->ToggleNextLocationButton(false);
  _UI->ToggleMapWrapper(false);
  _UI->ToggleHelpButton(true);
  _UI->ToggleLocationText(true);
  _UI->SetLocationText(currentLocation.flavorText);
  if (_imageDetection) _imageDetection->SetEnabled(true);
  if (auto* events = GetComponent<GameEventHandler>()) events->DisableUnnecessaryFunctionalities();
}

}  // namespace rada
