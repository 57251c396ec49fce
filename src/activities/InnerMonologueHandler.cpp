/*
 * Carries one monologue from the station just left to the start of the next walk.
 * ShouldInitPostLocationActivity picks the entry and enables the component. Update then either
 * starts the voice clip and ends at once, or gives the line to the avatar's template, switches the
 * plane spawner on, waits for the placed avatar and watches its DialogueController until that is
 * disabled. Both ways finish in EndMonologue, which clears the AR objects, moves the navigation on
 * and switches the component off.
 */
#include "activities/InnerMonologueHandler.h"

#include <algorithm>
#include <array>
#include <string>

#include "ar/ARPrefabManager.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "platform/media/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/PlayerTexts.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(InnerMonologueHandler)

namespace {
constexpr std::array<std::string_view, 3> kGameStateNames = {"PreSpawn", "PostSpawn", "Talking"};
}  // namespace

std::span<const std::string_view> EnumNames<InnerMonologueHandler::GameState>::Get() { return kGameStateNames; }

void InnerMonologueHandler::Start() { FindPartners(); }

void InnerMonologueHandler::CheckSceneData(SceneCheck& check) const {
  // The route is read from the GameEventHandler on this same object; without one there is nothing
  // to compare the stations with.
  const auto* events = GetComponent<GameEventHandler>();
  if (events == nullptr) return;
  for (size_t i = 0; i < _monologues.size(); ++i) {
    const LocationSelection& station = _monologues[i].location;
    const bool onRoute = std::any_of(events->_locationMap.begin(), events->_locationMap.end(),
                                     [&](const LocationAR& e) { return e.location.locationSelection == station; });
    if (onRoute) continue;
    check.Warning("_monologues[" + std::to_string(i) + "].location",
                  "the route has no station \"" + station.id + "\": this monologue never plays");
  }
}

bool InnerMonologueHandler::IsAudioOnly(const LocationSelection& station) const {
  if (const auto* events = GetComponent<GameEventHandler>()) {
    for (const LocationAR& entry : events->_locationMap) {
      // The first table entry for the station decides; the built-in role counts only when the
      // table has none.
      if (entry.location.locationSelection == station) return RolesOf(entry.location).monologueAudioOnly;
    }
  }
  return BuiltInRoles(station).monologueAudioOnly;
}

void InnerMonologueHandler::FindPartners() {
  if (GameObject* ar = scene().FindWithTag("AR")) {
    _planeObjectSpawner = ar->GetComponent<SpawnPrefabOnPlane>();
    _arPrefabManager = ar->GetComponent<ARPrefabManager>();
  }
  if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
}

// EndMonologue leaves _state as it was, so without this reset a second monologue would resume in
// Talking instead of placing its avatar.
void InnerMonologueHandler::OnEnable() { _state = GameState::PreSpawn; }

bool InnerMonologueHandler::ShouldInitPostLocationActivity(std::optional<LocationSelection> location) {
  // The handler is off until a monologue plays, so the first hand-over comes before its start.
  if (!started()) FindPartners();
  if (SpawnPrefabOnPlane* spawner = _planeObjectSpawner.get()) spawner->SetEnabled(false);
  if (!location) return false;
  // Cleared before the search, so a station without an entry cannot replay the previous monologue.
  _activeMonologue.reset();
  for (const InnerMonologue& m : _monologues) {
    if (m.location == *location) {
      // A copy of the first match; a later entry for the same station is not reached.
      _activeMonologue = m;
      break;
    }
  }
  if (!_activeMonologue) return false;
  SetEnabled(true);
  return true;
}

void InnerMonologueHandler::Update() {
  switch (_state) {
    case GameState::PreSpawn: {
      // Reached when the component was enabled without a monologue having been chosen.
      if (!_activeMonologue) {
        SetEnabled(false);
        return;
      }
      Debug().Log("Starting inner monologue");
      if (IsAudioOnly(_activeMonologue->location)) {
        if (auto* audio = GetComponent<AudioSource>()) {
          audio->clip = _activeMonologue->dialogue.audioClip;
          audio->Play();
        }
        // Nothing here waits for the clip: the navigation moves on in the same update that starts
        // it.
        EndMonologue();
        return;
      }
      if (GameObject* canvas = scene().FindWithTag("Canvas")) {
        if (auto* ui = canvas->GetComponent<UIController>()) {
          ui->SetTutorialText(PlayerTexts::Of(scene()).monologueHint);
        }
      }
      if (GameObject* avatar = _avatar.prefab.get()) {
        if (auto* dialogue = avatar->GetComponent<DialogueController>()) {
          // Written to the template before the spawner is enabled, so the avatar created from it
          // already holds this line.
          dialogue->OverrideDialogue(_activeMonologue->dialogue);
        }
      }
      if (SpawnPrefabOnPlane* spawner = _planeObjectSpawner.get()) {
        spawner->_arObject = _avatar;
        spawner->SetEnabled(true);
      }
      _state = GameState::PostSpawn;
      return;
    }
    case GameState::PostSpawn: {
      SpawnPrefabOnPlane* spawner = _planeObjectSpawner.get();
      // Polled each update for as long as no surface has taken the avatar; there is no time limit.
      if (spawner == nullptr || !spawner->_isPrefabSpawned) return;
      Debug().Log("Inner monologue started");
      ARPrefabManager* ar = _arPrefabManager.get();
      if (ar == nullptr || ar->_trackedObjects.empty()) {
        Debug().Warning("The AR object wasn't found! Skipping monologue");
        EndMonologue();
        return;
      }
      // Takes the first tracked object without comparing it with _avatar, so it relies on the
      // avatar being that one. The check for an empty map above keeps begin() valid.
      _instantiatedAvatar = ar->_trackedObjects.begin()->second.instantiatedGo;
      _state = GameState::Talking;
      return;
    }
    case GameState::Talking: {
      GameObject* avatar = _instantiatedAvatar.get();
      const auto* dialogue = avatar != nullptr ? avatar->GetComponent<DialogueController>() : nullptr;
      // The DialogueController disables itself after its last line. An avatar that is gone, or has
      // no such component, also ends the monologue, so the tour does not get stuck here.
      if (dialogue != nullptr && dialogue->enabled()) return;
      EndMonologue();
      return;
    }
  }
}

void InnerMonologueHandler::EndMonologue() {
  Debug().Log("Inner monologue stopped");
  if (SpawnPrefabOnPlane* spawner = _planeObjectSpawner.get()) spawner->SetEnabled(false);
  if (GameObject* ar = scene().FindWithTag("AR")) {
    if (auto* manager = ar->GetComponent<ARPrefabManager>()) manager->ClearARObjects();
  }
  if (GameObject* controller = scene().FindWithTag("GameController")) {
    if (auto* nav = controller->GetComponent<LocationNavigationHandler>()) nav->NavigateToNextDestinationPost();
  }
  SetEnabled(false);
}

}  // namespace rada
