#include "ar/ImageDetection.h"

#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "platform/ar/ARService.h"
#include "platform/scene/Scene.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"

namespace rada {

RADA_COMPONENT_IMPL(ImageDetection)

void ImageDetection::Start() {
  _arImageDetectionManager = GetComponent<ARImageDetectionManager>();
  _arPrefabManager = GetComponent<ARPrefabManager>();
  IARService* ar = scene().services().ar;
  if (ar == nullptr) return;
  Ref<ImageDetection> self(this);
  ar->SubscribeSessionInitialized([self](const std::shared_ptr<ARTrackingSession>& session) {
    if (self) self->SetupSession(session);
  });
}

void ImageDetection::OnEnable() {
  if (_arImageDetectionManager && !_arImageDetectionManager->featureEnabled()) {
    _arImageDetectionManager->SetFeatureEnabled(true);
  }
}

void ImageDetection::OnDisable() {
  if (_arImageDetectionManager && _arImageDetectionManager->featureEnabled()) {
    _arImageDetectionManager->SetFeatureEnabled(false);
  }
}

void ImageDetection::SetupSession(const std::shared_ptr<ARTrackingSession>& session) {
  _session = session;
  if (!session) return;
  Ref<ImageDetection> self(this);
  session->SubscribeAnchorsAdded([self](const std::vector<ARAnchor>& batch) {
    if (self) self->OnAnchorsAdded(batch);
  });
  session->SubscribeAnchorsUpdated([self](const std::vector<ARAnchor>& batch) {
    if (self) self->OnAnchorsUpdated(batch);
  });
  session->SubscribeAnchorsRemoved([self](const std::vector<ARAnchor>& batch) {
    if (self) self->OnAnchorsRemoved(batch);
  });
}

void ImageDetection::OnAnchorsAdded(const std::vector<ARAnchor>& batch) {
  for (const ARAnchor& anchor : batch) {
    if (anchor.kind != ARAnchorKind::Image) continue;
    Debug().Log(std::string("Detected a marker. Gameplay enabled: ") + (_canGameStart ? "True" : "False"));
    if (!_canGameStart) {
      // Before the game has started only the start marker counts; anything else drops the batch.
      if (!anchor.referenceImage || anchor.referenceImage->name() != kStartMarker) return;
      _canGameStart = true;
      GameObject* controller = scene().FindWithTag("GameController");
      if (auto* navigation = controller != nullptr ? controller->GetComponent<LocationNavigationHandler>() : nullptr) {
        navigation->NavigateToNextDestination(false);
      }
    }
    if (!_gameEventHandler) {
      Debug().Error("ImageDetection has no GameEventHandler to hand the marker to");
      return;
    }
    std::optional<ARObject> result = _gameEventHandler->HandleARMarkerScan();
    if (!result) continue;
    if (_locationInfoCanvas) _locationInfoCanvas->SetActive(false);
    if (_arPrefabManager) _arPrefabManager->SpawnObject(anchor, *result, false);
  }
}

void ImageDetection::OnAnchorsUpdated(const std::vector<ARAnchor>& batch) {
  // A pass per anchor, each over every tracked instance: a batch naming k of N tracked anchors
  // costs k passes and k x N distance lines. Stations place a handful, and the AR service moves
  // only the anchors of pictures and planes, which are not tracked and cost nothing.
  for (const ARAnchor& anchor : batch) {
    ARPrefabManager* manager = _arPrefabManager.get();
    if (manager == nullptr) return;
    manager->UpdateObjectPosition(anchor);
  }
}

void ImageDetection::OnAnchorsRemoved(const std::vector<ARAnchor>& /*batch*/) {
  // Placed content stays when the service drops an anchor.
}

}  // namespace rada
