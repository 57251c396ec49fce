#include "tour/GameEventHandler.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <stdexcept>

#include "activities/InnerMonologueHandler.h"
#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "navigation/CompassBehaviour.h"
#include "platform/ar/ARPlaneManager.h"
#include "platform/scene/Required.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"
#include "tour/EndScreenController.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Store.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(GameEventHandler)

UIController& GameEventHandler::UI() const { return Required(_UI, *this, "_UI"); }
Timer& GameEventHandler::ActivityTimer() const { return Required(_timer, *this, "_timer"); }
SpawnPrefabOnPlane& GameEventHandler::Spawner() const {
  return Required(_planeObjectSpawner, *this, "_planeObjectSpawner");
}
LocationNavigationHandler& GameEventHandler::Route() const {
  return Required(_locationNavigationHandler, *this, "_locationNavigationHandler");
}

// The plane spawner reads both fields at the moment it is switched on.
void GameEventHandler::PlaceOnPlane(const std::string& tutorialText, const ARObject& arObject) {
  SpawnPrefabOnPlane& spawner = Spawner();
  spawner._tutorialText = tutorialText;
  spawner._arObject = arObject;
  spawner.SetEnabled(true);
}

void GameEventHandler::CheckSceneData(SceneCheck& check) const {
  std::map<LocationSelection, size_t> first;
  for (size_t i = 0; i < _locationMap.size(); ++i) {
    const Location& location = _locationMap[i].location;
    const std::string entry = "_locationMap[" + std::to_string(i) + "].location";
    const std::string station = "station " + ToString(location.locationSelection);
    if (auto [it, fresh] = first.emplace(location.locationSelection, i); !fresh) {
      check.Problem(entry + ".locationSelection", station + " is listed twice (first as _locationMap[" +
                                                      std::to_string(it->second) +
                                                      "]); a marker scan at either uses the first entry's content");
    }
    bool toWalkTo = false;
    for (size_t j = 0; j < location.coordinates->size(); ++j) {
      const Vec2 p = (*location.coordinates)[j];
      if (p == Vec2(0, 0)) continue;  // counts as passed already
      toWalkTo = true;
      const std::string at = entry + ".coordinates[" + std::to_string(j) + "]";
      // A point off the globe would send the player walking for ever.
      if (!(std::abs(p.x) <= 90)) {
        check.Problem(at, station + ": latitude " + fmt::format("{}", p.x) +
                              " is outside -90 to 90 degrees (a point is [latitude, longitude])");
      } else if (!(std::abs(p.y) <= 180)) {
        check.Problem(at, station + ": longitude " + fmt::format("{}", p.y) +
                              " is outside -180 to 180 degrees (a point is [latitude, longitude])");
      }
    }
    if (!toWalkTo) check.Problem(entry + ".coordinates", station + " has no point to walk to");
  }
}

void GameEventHandler::Start() {
  if (GameObject* ar = scene().FindWithTag("AR")) {
    _imageDetection = ar->GetComponent<ARImageDetectionManager>();
    _arPlaneManager = ar->GetComponent<ARPlaneManager>();
    _planeObjectSpawner = ar->GetComponent<SpawnPrefabOnPlane>();
    _arPrefabManager = ar->GetComponent<ARPrefabManager>();
  }
  if (_arPlaneManager) _arPlaneManager->SetEnabled(false);
  if (_planeObjectSpawner) _planeObjectSpawner->SetEnabled(false);
  _locationNavigationHandler = GetComponent<LocationNavigationHandler>();
  _timer = GetComponent<Timer>();
  if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
}

LocationAR GameEventHandler::GetLocationAR(const Location& location) const {
  for (const LocationAR& entry : _locationMap) {
    if (entry.location.locationSelection == location.locationSelection) return entry;
  }
  throw std::runtime_error("No such location");
}

std::optional<ARObject> GameEventHandler::HandleARMarkerScan() {
  LocationNavigationHandler& route = Route();
  // The lookup comes first, so a station missing from the table fails even on a refused scan.
  const LocationAR entry = GetLocationAR(route.currentLocation);
  if (!route.currentlyAtLocation) return std::nullopt;
  if (_lastImageDetectionLocation >= route.currentLocationIndex) return std::nullopt;

  _lastImageDetectionLocation = route.currentLocationIndex;
  UI().ToggleLocationText(false);
  ActivityTimer().UpdateState(Timer::CurrentlyDoing::AtLocation);

  switch (entry.location.locationSelection) {
    case LocationSelection::Koolimaja:
      if (Spawner().enabled()) return std::nullopt;
      ActivityTimer().Reset();
      ActivityTimer().SetEnabled(true);
      PlaceOnPlane("Otsi köster üles!", entry.arObject);
      return std::nullopt;
    case LocationSelection::Õpetaja_Lauri_tuba:
      if (Spawner().enabled()) return std::nullopt;
      PlaceOnPlane("Õpetaja Lauril on sulle midagi öelda!", entry.arObject);
      return std::nullopt;
    case LocationSelection::Kirikuaed:
      // Placed directly, without an anchor; the AR object manager still owns it, so that a
      // skip, a restart or the next step removes it with the rest of the station's content.
      if (const GameObject* prefab = entry.arObject.prefab.get()) {
        GameObject* content = scene().Instantiate(*prefab);
        if (_arPrefabManager) _arPrefabManager->AdoptObject(*content);
      }
      return std::nullopt;
    case LocationSelection::Viru_veski:
      ActivityTimer()._inAHaste = true;
      return entry.arObject;
    case LocationSelection::Pastoraat:
    case LocationSelection::Apteek:
    case LocationSelection::Palamuse_jahuveski:
    case LocationSelection::Pagariäri:
    case LocationSelection::Tuvikese_pood:
    case LocationSelection::Möldre_Talu:
    case LocationSelection::Algus:
      return entry.arObject;
  }
  return entry.arObject;  // a value outside the enumeration
}

void GameEventHandler::EndLocationActivity() {
  LocationNavigationHandler& route = Route();
  Debug().Log("Activity ended at " + ToString(route.currentLocation.locationSelection));
  if (route.currentLocationIndex == static_cast<int32_t>(route.activeLocations.size())) {
    Debug().Log("No activities left");
    UI().SetNextLocationButtonText("Võta Pitsu");
  }
  UI().ToggleLocationText(false);
  UI().ToggleTutorialText(false);
  UI().ToggleNextLocationButton(true);
  UI().ToggleHelpButton(true);
}

void GameEventHandler::SkipLocation() {
  // The start point cannot be skipped: the start marker begins the game there.
  if (Route().currentLocationIndex == 1) return;
  Debug().Log("Skipping location");
  ActivityTimer()._penalty += kSkipPenalty;
  RemoveStationContent();
  EndLocationActivity();
}

void GameEventHandler::RemoveStationContent() {
  // While walking nothing of the station is placed yet; during Toots's thoughts what is placed
  // is his, and the monologue ends it.
  if (!Route().currentlyAtLocation) return;
  if (const auto* monologue = GetComponent<InnerMonologueHandler>(); monologue != nullptr && monologue->enabled()) {
    return;
  }
  if (_planeObjectSpawner) _planeObjectSpawner->SetEnabled(false);
  if (_arPrefabManager) _arPrefabManager->ClearARObjects();
}

void GameEventHandler::ResetLocation() {
  LocationNavigationHandler& route = Route();
  if (!route.currentlyAtLocation) return;
  Debug().Log("Restarting location activity");
  _lastImageDetectionLocation = route.currentLocationIndex - 1;
  Required(_arPrefabManager, *this, "_arPrefabManager").RestartARSession();
  UI().ToggleUI(false, false);
  route.ReachedDestination();
  if (auto* monologue = GetComponent<InnerMonologueHandler>()) monologue->SetEnabled(false);
  if (_planeObjectSpawner) _planeObjectSpawner->SetEnabled(false);
}

void GameEventHandler::DisableUnnecessaryFunctionalities() {
  LocationNavigationHandler* route = _locationNavigationHandler.get();
  if (route == nullptr) return;
  if (route->currentlyAtLocation) {
    Debug().Log("Disabling COMPASS");
    if (route->_compassBehaviour) route->_compassBehaviour->SetEnabled(false);
    return;
  }
  Debug().Log("DISABLING AR");
  if (_arPlaneManager) _arPlaneManager->SetEnabled(false);
  if (_imageDetection) _imageDetection->SetEnabled(false);
  if (_planeObjectSpawner) _planeObjectSpawner->SetEnabled(false);
  if (auto* monologue = GetComponent<InnerMonologueHandler>()) monologue->SetEnabled(false);
}

void GameEventHandler::FinishGame() {
  GameObject* screen = _endScreenPrefab ? scene().Instantiate(*_endScreenPrefab.get()) : nullptr;
  _timer = GetComponent<Timer>();
  // Before the end screen's start, which rates this timer.
  if (auto* end = screen != nullptr ? screen->GetComponent<EndScreenController>() : nullptr) end->_timer = _timer;
  if (_timer) _timer->SetEnabled(false);
  if (auto* store = GetComponent<Store>()) {
    store->hasGameEnded = true;
    store->SaveState();
  }
}

}  // namespace rada
