#pragma once
// Marker detection: switches image detection on and off with its own enabled state, starts the
// game on the start marker "init", hands every other detected picture to the station logic and
// has the returned content placed by the AR object manager.

#include <memory>
#include <vector>

#include "platform/ar/ARService.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rada {

class ARImageDetectionManager;
class ARPrefabManager;
class GameEventHandler;

class ImageDetection : public Component {
  RADA_COMPONENT(ImageDetection)

 public:
  static constexpr const char* kStartMarker = "init";

  Ref<GameEventHandler> _gameEventHandler;
  Ref<GameObject> _locationInfoCanvas;
  // False until the game has started; while false only the start marker is acted on.
  bool _canGameStart = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("_gameEventHandler", _gameEventHandler, kPrivate);
    v("_locationInfoCanvas", _locationInfoCanvas, kPublic);
    v("_canGameStart", _canGameStart, kPublic);
  }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void SetupSession(const std::shared_ptr<ARTrackingSession>& session);
  void OnAnchorsAdded(const std::vector<ARAnchor>& batch);
  void OnAnchorsUpdated(const std::vector<ARAnchor>& batch);
  void OnAnchorsRemoved(const std::vector<ARAnchor>& batch);

 private:
  std::shared_ptr<ARTrackingSession> _session;
  Ref<ARImageDetectionManager> _arImageDetectionManager;
  Ref<ARPrefabManager> _arPrefabManager;
};

}  // namespace rada
