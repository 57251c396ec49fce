/*
 * Steps a hidden-object hunt through its states, at most one change per Update. A timer switches
 * the plane spawner on, the spawner's _isPrefabSpawned flag then opens either the photo branch or
 * the tap branch, and both branches end the station's activity and switch off the spawner and this
 * component. Start has to come first, because it finds the shared objects by tag and gives the
 * spawner the object to place. OnDestroy looks at the current state to decide what still has to be
 * taken back.
 */
#include "activities/SearchItemEnvironment.h"

#include <array>

#include "activities/ScreenshotHandler.h"
#include "ar/ARPrefabManager.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "platform/ar/ARService.h"
#include "platform/media/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Required.h"
#include "platform/scene/Scene.h"
#include "tour/GameEventHandler.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(SearchItemEnvironment)

std::span<const std::string_view> EnumNames<SearchItemEnvironment::Variant>::Get() {
  // A name's position is its enumerator's value, so "Click" sits at index 1; a new enumerator
  // needs its name at the matching place.
  static constexpr std::array<std::string_view, 2> kNames = {"Picture", "Click"};
  return kNames;
}

std::span<const std::string_view> EnumNames<SearchItemEnvironment::GameState>::Get() {
  static constexpr std::array<std::string_view, 5> kNames = {"Searching", "Spawning", "BeforePicture", "AfterPicture",
                                                             "WaitingForClick"};
  return kNames;
}

namespace {

template <class T>
T* OnTagged(Scene& scene, std::string_view tag) {
  // Null both when nothing carries the tag and when the tagged object has no T; callers store the
  // result and check it where they use it.
  GameObject* o = scene.FindWithTag(tag);
  return o != nullptr ? o->GetComponent<T>() : nullptr;
}

}  // namespace

UIController& SearchItemEnvironment::UI() const { return Required(_UI, *this, "_UI"); }
SpawnPrefabOnPlane& SearchItemEnvironment::Spawner() const { return Required(_planeSpawner, *this, "_planeSpawner"); }

void SearchItemEnvironment::EndLocationActivity() {
  GameObject* controller = _gameController.get();
  GameEventHandler* events = controller != nullptr ? controller->GetComponent<GameEventHandler>() : nullptr;
  Required(Ref<GameEventHandler>(events), *this, "the GameEventHandler of \"GameController\"").EndLocationActivity();
}

void SearchItemEnvironment::Start() {
  _gameController = scene().FindWithTag("GameController");
  _UI = OnTagged<UIController>(scene(), "Canvas");
  UI().SetTutorialText(_tutorialText);
  UI().ToggleLocationText(false);
  _planeSpawner = OnTagged<SpawnPrefabOnPlane>(scene(), "AR");
  // OnDestroy later compares the spawner's object with this one to see whether the spawner is
  // still working for this hunt.
  Spawner()._arObject = _prefabToBeSpawned;
  _arPrefabManager = OnTagged<ARPrefabManager>(scene(), "AR");
  // Session and camera serve only the tap test, which the Picture variant never reaches, so it
  // does not insist on an ARPrefabManager.
  if (_variant != Variant::Click) return;
  ARPrefabManager& manager = Required(_arPrefabManager, *this, "_arPrefabManager");
  _session = manager._session;
  _camera = manager._camera;
}

void SearchItemEnvironment::Update() {
  switch (_state) {
    case GameState::Searching:
      _elapsedTime += DeltaTime();
      // With _searchTime 20 and frames of 0.5 s the 40th Update reaches 20 and moves on; a
      // _searchTime of 0 moves on in the first Update.
      if (_elapsedTime < static_cast<float>(_searchTime)) return;
      Debug().Log("Started spawning on plane");
      _state = GameState::Spawning;
      Spawner().SetEnabled(true);
      return;
    case GameState::Spawning: {
      SpawnPrefabOnPlane& spawner = Spawner();
      spawner._tutorialText.clear();
      // The spawner reports through this flag, so the state simply polls until an object has been
      // placed.
      if (!spawner._isPrefabSpawned) return;
      Debug().Log("Spawned prefab");
      switch (_variant) {
        case Variant::Click:
          _state = GameState::WaitingForClick;
          UI().ToggleUI(false, false);
          UI().SetTutorialText(_pickUpHint);
          return;
        case Variant::Picture:
          _state = GameState::BeforePicture;
          return;
      }
      return;
    }
    case GameState::BeforePicture: {
      UI().ToggleCameraShutterButton(true);
      GameObject* controller = _gameController.get();
      ScreenshotHandler* shots = controller != nullptr ? controller->GetComponent<ScreenshotHandler>() : nullptr;
      // Asking clears the handler's flag, so a true answer has to be turned into the next state at
      // once; it will not be given again.
      if (Required(Ref<ScreenshotHandler>(shots), *this, "the ScreenshotHandler of \"GameController\"")
              .IsScreenshotTaken()) {
        _state = GameState::AfterPicture;
      }
      return;
    }
    case GameState::AfterPicture:
      UI().ToggleCameraShutterButton(false);
      EndLocationActivity();
      Spawner().SetEnabled(false);
      // Switching itself off keeps the next frame from ending the activity a second time.
      SetEnabled(false);
      return;
    case GameState::WaitingForClick:
      HitTestToRemoveAnchor();
      return;
  }
}

// Goes by the state because each one leaves something different behind: in Searching the spawner
// has not been switched on yet, while in BeforePicture the shutter button is up.
void SearchItemEnvironment::OnDestroy() {
  switch (_state) {
    case GameState::Searching:
    case GameState::AfterPicture:
    case GameState::WaitingForClick:
      return;
    case GameState::Spawning: {
      // Unless the spawner has been handed other work since.
      SpawnPrefabOnPlane* spawner = _planeSpawner.get();
      // The spawner is shared, and another hunt may already have put its own object into it. Only
      // if the prefab is still this hunt's is it switched off; otherwise the newer placing would
      // be stopped.
      if (spawner == nullptr || !spawner->_arObject ||
          spawner->_arObject->prefab.get() != _prefabToBeSpawned.prefab.get()) {
        return;
      }
      spawner->SetEnabled(false);
      return;
    }
    case GameState::BeforePicture:
      // Uses the plain reference instead of UI(), since the HUD may already be gone when the scene
      // is torn down.
      if (UIController* ui = _UI.get()) ui->ToggleCameraShutterButton(false);
      return;
  }
}

// Each check that fails just returns, and the next Update tries again; the state stays
// WaitingForClick until a tap hits.
void SearchItemEnvironment::HitTestToRemoveAnchor() {
  if (_session == nullptr || _session->currentFrame() == nullptr) return;
  const IARService* ar = scene().services().ar;
  if (ar == nullptr || ar->touchCount() == 0) return;
  const Touch touch = ar->GetTouch(0);
  // Only the frame in which the finger lands counts, so a finger held down or dragged onto the
  // object does not pick it up.
  if (touch.phase != TouchPhase::Began) return;
  Debug().Log("Touch was registered");
  Camera& camera = Required(_camera, *this, "_camera");
  if (!Physics::Raycast(scene(), camera.ScreenPointToRay(touch.position), kTouchReach)) return;
  Debug().Log("Touch hit a collider");

  UI().ToggleTutorialText(false);
  UI().SetLocationText(_pickUpReaction);
  GameObject* controller = _gameController.get();
  // The sound is optional: without an AudioSource the pick-up still goes through.
  if (AudioSource* audio = controller != nullptr ? controller->GetComponent<AudioSource>() : nullptr) audio->Play();
  Spawner().SetEnabled(false);
  // Comes before the activity is ended, so this component is already off when the event handler
  // takes over.
  SetEnabled(false);
  EndLocationActivity();
  Required(_arPrefabManager, *this, "_arPrefabManager").ClearARObjects();
}

}  // namespace rada
