#include "navigation/MapController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/device/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(MapController)

namespace {

constexpr float kScaleTolerance = 0.001f;

// std::clamp needs lo <= hi; a scene may set a minimum above the maximum, and the maximum wins.
float ClampZoom(float zoom, float lo, float hi) { return std::min(std::max(zoom, lo), hi); }

}  // namespace

void MapController::Start() {
  _originalTransformScale = transform().localScale();
  // Within its canvas: the canvas's root moves and scales with the screen, and the window goes
  // back to its place on it.
  _originalTransformPos = transform().localPosition();
}

void MapController::OnEnable() {
  if (IInput* input = scene().services().input) input->SetMultiTouchEnabled(true);
  _currentZoom = 1;
  _minZoom = 1;
}

void MapController::OnDisable() {
  _currentZoom = 1;
  // Before the first start nothing was stored, and the view is still where the scene put it.
  if (!started()) return;
  transform().SetLocalScale(_originalTransformScale);
  transform().SetLocalPosition(_originalTransformPos);
}

void MapController::SetContentAnchoredPosition(Vec2 position) {
  if (_isPinching || blockPan) return;
  ScrollRect::SetContentAnchoredPosition(position);
}

float MapController::ContentScale() const {
  const RectTransform* c = content.get();
  return c != nullptr ? c->transform().localScale().x : 1.0f;
}

Vec2 MapController::ToContentLocal(Vec2 screen) const {
  Vec2 local(0, 0);
  if (const RectTransform* c = content.get()) ScreenPointToLocalPointInRectangle(*c, screen, local);
  return local;
}

float MapController::Distance(Vec2 screenA, Vec2 screenB) const {
  return glm::length(ToContentLocal(screenA) - ToContentLocal(screenB));
}

void MapController::SetPivot(RectTransform* rect, Vec2 pivot) {
  if (rect == nullptr) return;
  const Vec2 size = rect->size;
  const Vec2 d = rect->pivot - pivot;
  rect->pivot = pivot;
  Transform& t = rect->transform();
  t.SetLocalPosition(t.localPosition() - Vec3(d.x * size.x, d.y * size.y, 0) * t.localScale().x);
}

void MapController::MovePivotTo(Vec2 c) {
  RectTransform* rect = content.get();
  if (rect == nullptr) return;
  const Vec2 size = rect->size;
  // A rectangle of no width or height has no place to put a pivot in.
  if (!(std::abs(size.x) > 0) || !(std::abs(size.y) > 0)) return;
  const Vec2 pivot((rect->pivot.x * size.x + c.x) / size.x, (rect->pivot.y * size.y + c.y) / size.y);
  SetPivot(rect, pivot);
}

void MapController::OnPinchStart() {
  IInput* input = scene().services().input;
  const Vec2 p0 = input->GetTouch(0).position;
  const Vec2 p1 = input->GetTouch(1).position;
  _startPinchDist = Distance(p0, p1) * ContentScale();
  _startPinchScreenPosition = (p0 + p1) / 2.0f;
  _startPinchZoom = _currentZoom;
  _startPinchCenterPosition = ToContentLocal(_startPinchScreenPosition);
  MovePivotTo(_startPinchCenterPosition);
  blockPan = true;
}

void MapController::OnPinch() {
  IInput* input = scene().services().input;
  // Two fingers on one spot give no spread to compare with; the zoom stays.
  if (!(_startPinchDist > 0)) return;
  const float spread = Distance(input->GetTouch(0).position, input->GetTouch(1).position) * ContentScale();
  _currentZoom = ClampZoom(_startPinchZoom * (spread / _startPinchDist), _minZoom, _maxZoom);
}

void MapController::Update() {
  if (IInput* input = scene().services().input) {
    const int32_t touches = input->touchCount();
    if (touches == 2) {
      if (!_isPinching) {
        _isPinching = true;
        OnPinchStart();
      }
      OnPinch();
    } else {
      _isPinching = false;
      if (touches == 0) blockPan = false;
    }

    const float wheel = input->GetAxis(kMouseScrollWheel);
    if (std::abs(wheel) > std::numeric_limits<float>::denorm_min()) {
      _currentZoom = ClampZoom(_currentZoom * (1 + wheel * _mouseWheelSensitivity), _minZoom, _maxZoom);
      _startPinchScreenPosition = input->mousePosition();
      _startPinchCenterPosition = ToContentLocal(_startPinchScreenPosition);
      MovePivotTo(_startPinchCenterPosition);
    }
  }

  RectTransform* rect = content.get();
  if (rect == nullptr) return;
  Transform& t = rect->transform();
  const Vec3 scale = t.localScale();
  if (std::abs(scale.x - _currentZoom) <= kScaleTolerance) return;
  const float step = std::clamp(_zoomLerpSpeed * DeltaTime(), 0.0f, 1.0f);
  t.SetLocalScale(scale + (Vec3(_currentZoom) - scale) * step);
}

}  // namespace rada
