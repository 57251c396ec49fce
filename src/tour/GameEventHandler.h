#pragma once
// The hub of the station activities: what a marker scan at the current station starts, the
// end, skip and restart of an activity, switching off what a phase does not use, the finish.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "tour/Location.h"
#include "tour/PlayerTexts.h"

namespace rada {

class LocationNavigationHandler;
class Timer;
class ARImageDetectionManager;
class ARPlaneManager;
class SpawnPrefabOnPlane;
class ARPrefabManager;
class UIController;

class GameEventHandler : public Component {
  RADA_COMPONENT(GameEventHandler)

 public:
  // Points added to the timer's penalty for each skipped station.
  static constexpr int32_t kSkipPenalty = 10;

  Ref<LocationNavigationHandler> _locationNavigationHandler;
  Ref<Timer> _timer;
  Ref<ARImageDetectionManager> _imageDetection;
  Ref<ARPlaneManager> _arPlaneManager;
  Ref<SpawnPrefabOnPlane> _planeObjectSpawner;
  Ref<ARPrefabManager> _arPrefabManager;
  Ref<UIController> _UI;
  TemplateRef _endScreenPrefab;
  std::vector<LocationAR> _locationMap;  // the station table, in route order
  PlayerTexts _texts;                    // the tour's texts for the player
  // Number of the station whose marker scan was last accepted; not saved.
  int32_t _lastImageDetectionLocation = -1;

  template <class Visit>
  void Fields(Visit& v) {
    v("_locationNavigationHandler", _locationNavigationHandler, kPrivate);
    v("_timer", _timer, kPrivate);
    v("_imageDetection", _imageDetection, kPrivate);
    v("_arPlaneManager", _arPlaneManager, kPrivate);
    v("_planeObjectSpawner", _planeObjectSpawner, kPrivate);
    v("_arPrefabManager", _arPrefabManager, kPrivate);
    v("_UI", _UI, kPrivate);
    v("_endScreenPrefab", _endScreenPrefab, kPrivate);
    v("_locationMap", _locationMap, kPublic);
    v("_texts", _texts, kPrivate);
    v("_lastImageDetectionLocation", _lastImageDetectionLocation, kPrivate);
  }

  void Start() override;
  // Each station has an identifier of its own, points on the globe and a point to walk to; a
  // role field that overrides its identifier's built-in role is noted; a text that lost its
  // placeholder is warned of.
  void CheckSceneData(SceneCheck& check) const override;

  // The AR content to place for a marker seen at the current station, or nothing.
  std::optional<ARObject> HandleARMarkerScan();
  void EndLocationActivity();
  void SkipLocation();
  void ResetLocation();
  void FinishGame();
  void DisableUnnecessaryFunctionalities();

 private:
  // The station-table entry of `location`; throws "No such location" when it has none.
  LocationAR GetLocationAR(const Location& location) const;
  // A skipped station's placed content goes, and with it any search it runs; the plane
  // spawner stops placing for it.
  void RemoveStationContent();
  // Hands the plane spawner its work and switches it on.
  void PlaceOnPlane(const std::string& tutorialText, const ARObject& arObject);
  // The partners the handler cannot work without; unset, they stop the call with a message.
  UIController& UI() const;
  Timer& ActivityTimer() const;
  SpawnPrefabOnPlane& Spawner() const;
  LocationNavigationHandler& Route() const;
};

}  // namespace rada
