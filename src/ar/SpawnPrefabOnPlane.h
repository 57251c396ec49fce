#pragma once
// The plane spawner: once switched on with a waiting record it samples points of a 600 x 600
// pixel box around the middle of the camera's view against the surfaces found so far, and has
// the AR object manager place the content at the first surface between 1 and 4 metres away.

#include <optional>
#include <string>
#include <vector>

#include "platform/ar/ARService.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"
#include "tour/Location.h"

namespace rada {

class UIController;

class SpawnPrefabOnPlane : public Component {
  RADA_COMPONENT(SpawnPrefabOnPlane)

 public:
  static constexpr int kAttemptsPerFrame = 100;
  static constexpr int kHalfBox = 300;         // pixels
  static constexpr float kNearestHit = 1.0f;   // metres, exclusive
  static constexpr float kFarthestHit = 4.0f;  // metres, exclusive

  Ref<::rada::Camera> Camera;
  Ref<UIController> _UI;
  std::optional<ARObject> _arObject;
  bool _isPrefabSpawned = false;
  std::string _tutorialText;
  // The anchor the AR object manager returned for the last placement; none when it refused.
  std::optional<ARAnchor> _anchor;

  template <class Visit>
  void Fields(Visit& v) {
    v("Camera", Camera, kPublic);
    v("_UI", _UI, kPrivate);
    v("_arObject", _arObject, kPublic);
    v("_isPrefabSpawned", _isPrefabSpawned, kPublic);
    v("_tutorialText", _tutorialText, kPublic);
  }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  Vec2 hitboxHorizontal() const { return _hitboxHorizontal; }  // pixels (min, max)
  Vec2 hitboxVertical() const { return _hitboxVertical; }      // pixels (min, max)

 private:
  void ShowTutorialLine(bool visible);
  void SwitchPlaneDetection(bool enabled);

  std::shared_ptr<ARTrackingSession> _session;
  Vec2 _hitboxHorizontal{0, 0};
  Vec2 _hitboxVertical{0, 0};
  bool _hitboxComputed = false;
  ARFrame::PlaneRays _rays;  // this frame's, kept for their room
};

}  // namespace rada
