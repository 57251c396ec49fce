#pragma once
// Owns the route: which station is current, whether the player stands at it, the step to the
// next station (or to the end of the game) and arrival from the compass distance.

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "tour/Location.h"

namespace rada {

class CompassBehaviour;
class ARPrefabManager;
class ImageDetection;
class SpawnPrefabOnPlane;
class UIController;
class InnerMonologueHandler;
class Timer;

class LocationNavigationHandler : public Component {
  RADA_COMPONENT(LocationNavigationHandler)

 public:
  // Within this many metres of a point the player has reached it.
  static constexpr float kArrivalDistance = 10.0f;

  Ref<GameObject> _compass;  // carries the CompassBehaviour
  Ref<CompassBehaviour> _compassBehaviour;
  Ref<ARPrefabManager> _arPrefabManager;
  Ref<ImageDetection> _imageDetection;
  Ref<SpawnPrefabOnPlane> _planeSpawner;
  Ref<UIController> _UI;
  Ref<InnerMonologueHandler> _innerMonologue;
  Ref<Timer> _timer;
  std::vector<LocationAR> activeLocations;  // the route, in station-table order
  // Number of the current station, from 1; N (the route length) is the last station.
  int32_t currentLocationIndex = 0;
  Location currentLocation;
  bool currentlyAtLocation = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("_compass", _compass, kPrivate);
    v("_compassBehaviour", _compassBehaviour, kPublic);
    v("_arPrefabManager", _arPrefabManager, kPrivate);
    v("_imageDetection", _imageDetection, kPrivate);
    v("_planeSpawner", _planeSpawner, kPrivate);
    v("_UI", _UI, kPrivate);
    v("_innerMonologue", _innerMonologue, kPrivate);
    v("_timer", _timer, kPrivate);
    v("activeLocations", activeLocations, kPublic);
    v("currentLocationIndex", currentLocationIndex, kPublic);
    v("currentLocation", currentLocation, kPublic);
    v("currentlyAtLocation", currentlyAtLocation, kPublic);
  }

  void Start() override;
  void Update() override;

  void NavigateToNextDestination(bool skipMonologue);
  void NavigateToNextDestinationPost();
  void ReachedDestination();

 private:
  // The partners the handler cannot work without; unset, they stop the call with a message.
  UIController& UI() const;
  CompassBehaviour& Compass() const;
};

}  // namespace rada
