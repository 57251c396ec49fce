/*
 * Carries a station of the tour from marker scan to finished activity, and the whole game to its
 * end screen. Start looks up the components the other methods work through, so it has to run
 * before them. An accepted scan sets the clock, the haste flag and the placement by the station's
 * roles; finishing, skipping or restarting then updates the UI and the placed content. The route's
 * index and at-location flag, together with _lastImageDetectionLocation, decide which calls take
 * effect. The scene check stands apart: it reads only the configured data and reports what a
 * designer should correct.
 */
#include "tour/GameEventHandler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "activities/InnerMonologueHandler.h"
#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "navigation/CompassBehaviour.h"
#include "platform/ar/ARPlaneManager.h"
#include "platform/device/Gallery.h"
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
// For paths that cannot go on without the spawner; those that can, such as Start and
// RemoveStationContent, test the field instead.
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

namespace {

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The value is used directly as an index, so it must be a declared enumerator and the name table
// must follow the enumeration's order.
std::string PlacementName(ContentPlacement placement) {
  return std::string(EnumNames<ContentPlacement>::Get()[static_cast<size_t>(placement)]);
}

// A role field of a demo-village identifier that says otherwise than its built-in role wins;
// the designer hears so, in case the name was taken over from the demo by accident.
void NoteOverriddenRoles(const Location& location, const std::string& entry, SceneCheck& check) {
  // Stations outside the built-in list have no role to override, so nothing is noted for them.
  const auto builtIn = BuiltInStations();
  if (std::find(builtIn.begin(), builtIn.end(), location.locationSelection.id) == builtIn.end()) return;
  const StationRoles roles = BuiltInRoles(location.locationSelection);
  const std::string station = "station " + location.locationSelection.id;
  auto note = [&](std::string_view field, const std::string& value, const std::string& instead) {
    check.Note(entry + "." + std::string(field), station + ": " + std::string(field) + " " + value +
                                                     " overrides the station's built-in role (" + instead + ")");
  };
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  // An unset field leaves the built-in role in force, and a field that repeats the role is not
  // worth a note. With startsClock set to true over a built-in false, the note reads "startsClock
  // true overrides the station's built-in role (false)".
  if (location.startsClock && *location.startsClock != roles.startsClock) {
    note("startsClock", flag(*location.startsClock), flag(roles.startsClock));
  }
  if (location.helpText && *location.helpText != roles.helpText) {
    note("helpText", Quote(*location.helpText), roles.helpText.empty() ? "no help text" : Quote(roles.helpText));
  }
  if (location.placement && *location.placement != roles.placement) {
    note("placement", Quote(PlacementName(*location.placement)), Quote(PlacementName(roles.placement)));
  }
  if (location.setsHaste && *location.setsHaste != roles.setsHaste) {
    note("setsHaste", flag(*location.setsHaste), flag(roles.setsHaste));
  }
  if (location.monologueAudioOnly && *location.monologueAudioOnly != roles.monologueAudioOnly) {
    note("monologueAudioOnly", flag(*location.monologueAudioOnly), flag(roles.monologueAudioOnly));
  }
}

void CheckTexts(const PlayerTexts& texts, SceneCheck& check) {
  for (const PlayerTexts::Placeholder& p : PlayerTexts::Placeholders()) {
    // The table holds pointers to members, so one loop covers the texts of different fields. A
    // missing placeholder is only a warning, since the text can still be shown, whereas a refused
    // album below is a problem.
    const std::string& text = texts.*p.text;
    if (text.find(p.placeholder) != std::string::npos) continue;
    check.Warning(
        "_texts." + std::string(p.field),
        "the text " + Quote(text) + " has no " + std::string(p.placeholder) + ": the player never sees it filled in");
  }
  // The gallery refuses such an album, and no photo could be saved.
  if (const std::string why = FileGallery::RefusalOf(texts.album); !why.empty()) {
    check.Problem("_texts.album", "the gallery cannot hold the album " + Quote(texts.album) + ": " + why);
  }
}

}  // namespace

void GameEventHandler::CheckSceneData(SceneCheck& check) const {
  // Maps a station to the index of its first entry, the one GetLocationAR would find.
  std::map<LocationSelection, size_t> first;
  for (size_t i = 0; i < _locationMap.size(); ++i) {
    const Location& location = _locationMap[i].location;
    const std::string entry = "_locationMap[" + std::to_string(i) + "].location";
    const std::string station = "station " + ToString(location.locationSelection);
    if (location.locationSelection.id.empty()) {
      check.Problem(entry + ".locationSelection",
                    "a station needs an identifier of its own (\"locationSelection\", any text but the empty one)");
      // Skips the remaining checks, so two entries without an identifier are not also reported as
      // duplicates of each other.
      continue;
    }
    NoteOverriddenRoles(location, entry, check);
    // emplace leaves an existing entry alone, so it->second stays the first index: a station at 1,
    // 4 and 6 is reported at 4 and at 6, both times pointing to 1. The duplicate's coordinates are
    // still checked.
    if (auto [it, fresh] = first.emplace(location.locationSelection, i); !fresh) {
      check.Problem(entry + ".locationSelection", station + " is listed twice (first as _locationMap[" +
                                                      std::to_string(it->second) +
                                                      "]); a marker scan at either uses the first entry's content");
    }
    bool toWalkTo = false;
    for (size_t j = 0; j < location.coordinates->size(); ++j) {
      const Vec2 p = (*location.coordinates)[j];
      if (p == Vec2(0, 0)) continue;  // counts as passed already
      // Set before the range checks, so a point off the globe gets its own message and not "no
      // point to walk to" as well.
      toWalkTo = true;
      // The conditions are negated comparisons so that NaN, which fails every comparison, is
      // reported too. A point gets one message at most: [120, 200] is reported for its latitude
      // only.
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
    // Reached both by an empty list and by one that holds nothing but (0, 0) points.
    if (!toWalkTo) check.Problem(entry + ".coordinates", station + " has no point to walk to");
  }
  CheckTexts(_texts, check);
}

void GameEventHandler::Start() {
  if (GameObject* ar = scene().FindWithTag("AR")) {
    _imageDetection = ar->GetComponent<ARImageDetectionManager>();
    _arPlaneManager = ar->GetComponent<ARPlaneManager>();
    _planeObjectSpawner = ar->GetComponent<SpawnPrefabOnPlane>();
    _arPrefabManager = ar->GetComponent<ARPrefabManager>();
  }
  if (_arPlaneManager) _arPlaneManager->SetEnabled(false);
  // HandleARMarkerScan takes an enabled spawner for a placement under way, so it has to begin
  // switched off or the first surface station would place nothing. PlaceOnPlane switches it on.
  if (_planeObjectSpawner) _planeObjectSpawner->SetEnabled(false);
  _locationNavigationHandler = GetComponent<LocationNavigationHandler>();
  _timer = GetComponent<Timer>();
  if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
}

// Compares the station identifier alone and returns a copy of the first match, so the other fields
// come from the table, not from the argument. Throws when the station is not listed.
LocationAR GameEventHandler::GetLocationAR(const Location& location) const {
  for (const LocationAR& entry : _locationMap) {
    if (entry.location.locationSelection == location.locationSelection) return entry;
  }
  throw std::runtime_error("No such location");
}

// Returns an object only when the caller has to place it at the marker. An empty result means
// either that the scan was refused or that the content was dealt with here, so it cannot be read
// as a failure.
std::optional<ARObject> GameEventHandler::HandleARMarkerScan() {
  LocationNavigationHandler& route = Route();
  // The lookup comes first, so a station missing from the table fails even on a refused scan.
  const LocationAR entry = GetLocationAR(route.currentLocation);
  if (!route.currentlyAtLocation) return std::nullopt;
  // Lets one scan through per station index: with 2 stored and index 3 the scan counts and 3 is
  // stored, after which 3 >= 3 refuses the next. ResetLocation lowers the stored value to allow
  // another.
  if (_lastImageDetectionLocation >= route.currentLocationIndex) return std::nullopt;

  _lastImageDetectionLocation = route.currentLocationIndex;
  UI().ToggleLocationText(false);
  ActivityTimer().UpdateState(Timer::CurrentlyDoing::AtLocation);

  // Taken from the table's entry, not from route.currentLocation, so roles and content belong to
  // the same entry.
  const StationRoles roles = RolesOf(entry.location);
  // A placement already under way keeps its surface and its clock.
  if (roles.placement == ContentPlacement::Surface && Spawner().enabled()) return std::nullopt;
  if (roles.startsClock) {
    ActivityTimer().Reset();
    ActivityTimer().SetEnabled(true);
  }
  if (roles.setsHaste) ActivityTimer()._inAHaste = true;
  switch (roles.placement) {
    case ContentPlacement::Surface:
      PlaceOnPlane(roles.helpText, entry.arObject);
      return std::nullopt;
    case ContentPlacement::Direct:
      // Placed directly, without an anchor; the AR object manager still owns it, so that a
      // skip, a restart or the next step removes it with the rest of the station's content.
      if (const GameObject* prefab = entry.arObject.prefab.get()) {
        GameObject* content = scene().Instantiate(*prefab);
        if (_arPrefabManager) _arPrefabManager->AdoptObject(*content);
      }
      // An entry without a prefab ends here too: nothing is placed, yet the scan is used up.
      return std::nullopt;
    case ContentPlacement::Marker:
      return entry.arObject;
  }
  return entry.arObject;  // a value outside the enumeration
}

void GameEventHandler::EndLocationActivity() {
  LocationNavigationHandler& route = Route();
  Debug().Log("Activity ended at " + ToString(route.currentLocation.locationSelection));
  // The index counts from 1 here, so with five active locations index 5 is the last.
  if (route.currentLocationIndex == static_cast<int32_t>(route.activeLocations.size())) {
    Debug().Log("No activities left");
    UI().SetNextLocationButtonText(_texts.lastStationButton);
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
  // The end screen subtracts this total from the percentage: base 50, score 40 and penalty 10 give
  // 50 + 20 - 10 = 60. It is charged even while the player is still walking, when there is no
  // content to remove.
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
  // Needed besides the clearing: a spawner left on would make HandleARMarkerScan return early at
  // the next surface station, without placing its content.
  if (_planeObjectSpawner) _planeObjectSpawner->SetEnabled(false);
  if (_arPrefabManager) _arPrefabManager->ClearARObjects();
}

void GameEventHandler::ResetLocation() {
  LocationNavigationHandler& route = Route();
  if (!route.currentlyAtLocation) return;
  Debug().Log("Restarting location activity");
  // One below the current index, so the same station's marker is accepted again. No penalty is
  // added, and at a station that starts the clock the repeated scan resets the timer once more.
  _lastImageDetectionLocation = route.currentLocationIndex - 1;
  Required(_arPrefabManager, *this, "_arPrefabManager").RestartARSession();
  UI().ToggleUI(false, false);
  route.ReachedDestination();
  // Done after ReachedDestination, so the monologue and the spawner end up off whatever the
  // arrival did to them.
  if (auto* monologue = GetComponent<InnerMonologueHandler>()) monologue->SetEnabled(false);
  if (_planeObjectSpawner) _planeObjectSpawner->SetEnabled(false);
}

void GameEventHandler::DisableUnnecessaryFunctionalities() {
  // Reads the reference directly instead of through Route(), so a call while it is still null does
  // nothing.
  LocationNavigationHandler* route = _locationNavigationHandler.get();
  if (route == nullptr) return;
  // At a station only the compass goes off and AR is left as it is; on the way it is the reverse.
  // Nothing is switched on here.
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
  // Without a prefab there is no end screen, but the timer still stops and the game is still
  // saved.
  GameObject* screen = _endScreenPrefab ? scene().Instantiate(*_endScreenPrefab.get()) : nullptr;
  // Looked up again, so this does not depend on Start having run. If there is none, the end screen
  // reckons with zero times, metres and penalty.
  _timer = GetComponent<Timer>();
  // Before the end screen's start, which rates this timer.
  if (auto* end = screen != nullptr ? screen->GetComponent<EndScreenController>() : nullptr) end->_timer = _timer;
  if (_timer) _timer->SetEnabled(false);
  if (auto* store = GetComponent<Store>()) {
    // Set before SaveState, so the store already counts the game as ended when it saves.
    store->hasGameEnded = true;
    store->SaveState();
  }
}

}  // namespace rada
