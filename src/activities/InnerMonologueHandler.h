#pragma once
// The hero's inner monologue between stations. When the player leaves a station that has a
// monologue, the handler plays it before the walk to the next station begins: after a station
// whose monologue is audio only (Koolimaja's) a voice clip only; elsewhere Toots's avatar is placed on a surface in
// front of the camera and speaks the line once the player points the camera at it. Disabled except while one runs.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "activities/DialogueController.h"
#include "platform/scene/Component.h"
#include "tour/Location.h"

namespace rada {

class SpawnPrefabOnPlane;
class ARPrefabManager;
class UIController;

// One monologue of the handler's list: InnerMonologueHandler::InnerMonologue.
struct InnerMonologueRecord {
  LocationSelection location = LocationSelection::Koolimaja;  // the station after which it plays
  DialogueController::Dialogue dialogue;

  template <class Visit>
  void Fields(Visit& v) {
    v("location", location.id, kPublic);
    v("dialogue", dialogue, kPublic);
  }
};

class InnerMonologueHandler : public Component {
  RADA_COMPONENT(InnerMonologueHandler)

 public:
  // Declared before the handler, so that its default member initializers are known where the
  // handler's own fields use it (clang needs them for std::optional<InnerMonologue>).
  using InnerMonologue = InnerMonologueRecord;

  enum class GameState : int32_t { PreSpawn = 0, PostSpawn = 1, Talking = 2 };

  Ref<SpawnPrefabOnPlane> _planeObjectSpawner;
  Ref<ARPrefabManager> _arPrefabManager;
  Ref<UIController> _UI;
  std::vector<InnerMonologue> _monologues;  // searched in order
  std::optional<InnerMonologue> _activeMonologue;
  ARObject _avatar;
  Ref<GameObject> _instantiatedAvatar;
  GameState _state = GameState::PreSpawn;

  template <class Visit>
  void Fields(Visit& v) {
    v("_planeObjectSpawner", _planeObjectSpawner, kPrivate);
    v("_arPrefabManager", _arPrefabManager, kPrivate);
    v("_UI", _UI, kPrivate);
    v("_monologues", _monologues, kPrivate);
    v("_activeMonologue", _activeMonologue, kPrivate);
    v("_avatar", _avatar, kPrivate);
    v("_instantiatedAvatar", _instantiatedAvatar, kPrivate);
    v("_state", _state, kPrivate);
  }

  void Start() override;
  // A monologue for a station the route does not have never plays: most likely a mistyped name.
  void CheckSceneData(SceneCheck& check) const override;
  void OnEnable() override;
  void Update() override;

  // Given the station just left (none at the start of the tour): true when a monologue for it
  // is configured and has started; its end then calls
  // LocationNavigationHandler::NavigateToNextDestinationPost. Always switches the plane spawner
  // off first.
  bool ShouldInitPostLocationActivity(std::optional<LocationSelection> location);

 private:
  void FindPartners();
  void EndMonologue();
  // Whether the station's monologue is its voice clip alone: the station's role in the table
  // on this object's GameEventHandler, or its identifier's built-in role.
  bool IsAudioOnly(const LocationSelection& station) const;
};

template <>
struct EnumNames<InnerMonologueHandler::GameState> {
  static std::span<const std::string_view> Get();
};

}  // namespace rada
