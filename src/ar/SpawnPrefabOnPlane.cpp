/*
 * Waits for a surface near the middle of the view and has one waiting record placed on it.
 * OnEnable takes the session and the camera from the ARPrefabManager, Start turns the camera's
 * pixel size into the sampling box, and Update tests random points of that box until one hits.
 * _arObject must be set before enabling, because OnEnable throws without it.
 */
#include "ar/SpawnPrefabOnPlane.h"

#include <stdexcept>

#include "ar/ARPrefabManager.h"
#include "platform/ar/ARService.h"
#include "platform/scene/Scene.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(SpawnPrefabOnPlane)

void SpawnPrefabOnPlane::Start() {
  // A frame knows a handful of planes: room for them before the frames that cast the rays.
  _rays.planes.reserve(8);
  if (_hitboxComputed || !Camera) return;
  // Integer halves first, as the camera's pixel size is whole pixels: 1081 wide centres on 540.
  const int32_t halfWidth = Camera->pixelWidth / 2;
  const int32_t halfHeight = Camera->pixelHeight / 2;
  // A view 1080 pixels wide gives 240 to 840. One narrower than the box reaches past its edges:
  // 500 gives -50 to 550.
  _hitboxHorizontal = Vec2(static_cast<float>(halfWidth - kHalfBox), static_cast<float>(halfWidth + kHalfBox));
  _hitboxVertical = Vec2(static_cast<float>(halfHeight - kHalfBox), static_cast<float>(halfHeight + kHalfBox));
  _hitboxComputed = true;
}

void SpawnPrefabOnPlane::OnEnable() {
  if (!_arObject) throw std::runtime_error("Missing AR object.");
  Debug().Log("Plane spawner was enabled");
  if (auto* manager = GetComponent<ARPrefabManager>()) {
    _session = manager->_session;
    Camera = manager->_camera;
  }
  if (!_tutorialText.empty()) {
    ShowTutorialLine(true);
    if (_UI) _UI->SetTutorialText(_tutorialText);
  }
  SwitchPlaneDetection(true);
}

void SpawnPrefabOnPlane::OnDisable() {
  Debug().Log("Plane spawner was disabled");
  ShowTutorialLine(false);
  SwitchPlaneDetection(false);
  // Whoever enables the spawner again has to hand it a new record and tutorial text first.
  _arObject.reset();
  _isPrefabSpawned = false;
  _tutorialText.clear();
}

void SpawnPrefabOnPlane::Update() {
  if (!_arObject || _isPrefabSpawned) return;
  if (!_session || _session->currentFrame() == nullptr || !Camera) return;
  ShowTutorialLine(true);
  const ARFrame& frame = *_session->currentFrame();
  // Prepared once per frame and shared by all the attempts below, as neither the frame nor the
  // camera size changes between them.
  frame.PreparePlaneRays(Camera->pixelWidth, Camera->pixelHeight, _rays);
  for (int attempt = 0; attempt < kAttemptsPerFrame; ++attempt) {
    const float x = scene().random().Range(_hitboxHorizontal.x, _hitboxHorizontal.y);
    const float y = scene().random().Range(_hitboxVertical.x, _hitboxVertical.y);
    const int plane = frame.NearestPlaneHitWithin(_rays, Vec2(x, y), kNearestHit, kFarthestHit);
    if (plane < 0) continue;
    const GameObject* prefab = _arObject->prefab.get();
    Debug().Log("Spawning prefab " + (prefab != nullptr ? prefab->name() : std::string("(none)")) + " on plane");
    // Set whether or not the manager accepts the record: the first hit ends the search, and a
    // refusal shows only as an empty _anchor.
    _isPrefabSpawned = true;
    const ARObject waiting = *_arObject;
    auto* manager = GetComponent<ARPrefabManager>();
    const ARAnchor hit = frame.planes[static_cast<size_t>(plane)];  // placing may change the frame
    _anchor = manager != nullptr ? manager->SpawnObject(hit, waiting, false) : std::nullopt;
    _arObject.reset();
    ShowTutorialLine(false);
    return;
  }
}

void SpawnPrefabOnPlane::ShowTutorialLine(bool visible) {
  if (_UI) _UI->ToggleTutorialText(visible);
}

void SpawnPrefabOnPlane::SwitchPlaneDetection(bool enabled) {
  if (auto* planes = GetComponent<ARPlaneManager>()) planes->SetEnabled(enabled);
}

}  // namespace rada
