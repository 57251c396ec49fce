#pragma once
// The hidden-object activity: the player searches for a set time, then the plane spawner puts
// the object on a surface in front of the camera. In the Picture variant the player photographs
// it with the shutter button; in the Click variant a tap that hits a collider picks it up.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ar/ARTrackingSession.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "tour/Location.h"

namespace rada {

class UIController;
class SpawnPrefabOnPlane;
class ARPrefabManager;

class SearchItemEnvironment : public Component {
  RADA_COMPONENT(SearchItemEnvironment)

 public:
  enum class Variant : int32_t { Picture = 0, Click = 1 };
  enum class GameState : int32_t {
    Searching = 0,
    Spawning = 1,
    BeforePicture = 2,
    AfterPicture = 3,
    WaitingForClick = 4
  };

  // A tap counts within this many scene units (metres) of the camera.
  static constexpr float kTouchReach = 1000;

  std::shared_ptr<ARTrackingSession> _session;  // Click only
  Ref<UIController> _UI;
  Ref<GameObject> _gameController;
  Ref<SpawnPrefabOnPlane> _planeSpawner;
  Ref<ARPrefabManager> _arPrefabManager;
  Variant _variant = Variant::Picture;
  GameState _state = GameState::Searching;
  std::string _tutorialText;
  float _elapsedTime = 0;  // seconds spent searching
  Ref<Camera> _camera;     // Click only
  ARObject _prefabToBeSpawned;
  int32_t _searchTime = 0;  // seconds
  // Click only: the tutorial line once the object is in view, and the location text after the tap.
  std::string _pickUpHint = "Korja püstol üles!";
  std::string _pickUpReaction = "Oh sa juudas! Selle võtan ma küll kaasa ja näitan Viru veski juures poistele ka.";

  template <class Visit>
  void Fields(Visit& v) {
    v("_UI", _UI, kPrivate);
    v("_gameController", _gameController, kPrivate);
    v("_planeSpawner", _planeSpawner, kPrivate);
    v("_arPrefabManager", _arPrefabManager, kPrivate);
    v("_variant", _variant, kPrivate);
    v("_state", _state, kPrivate);
    v("_tutorialText", _tutorialText, kPrivate);
    v("_elapsedTime", _elapsedTime, kPrivate);
    v("_camera", _camera, kPrivate);
    v("_prefabToBeSpawned", _prefabToBeSpawned, kPrivate);
    v("_searchTime", _searchTime, kPrivate);
    v("_pickUpHint", _pickUpHint, kPrivate);
    v("_pickUpReaction", _pickUpReaction, kPrivate);
  }

  void Start() override;
  void Update() override;
  // A hunt whose station content goes (a skip, a restart, the next step) takes back what it
  // has put up: the shutter button, or the plane spawner placing its object.
  void OnDestroy() override;

 private:
  // A new first touch that hits a collider picks the object up and ends the station's activity.
  void HitTestToRemoveAnchor();
  UIController& UI() const;
  SpawnPrefabOnPlane& Spawner() const;
  void EndLocationActivity();
};

template <>
struct EnumNames<SearchItemEnvironment::Variant> {
  static std::span<const std::string_view> Get();
};
template <>
struct EnumNames<SearchItemEnvironment::GameState> {
  static std::span<const std::string_view> Get();
};

}  // namespace rada
