#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"

namespace rada {

RADA_COMPONENT_IMPL(CanvasScaler)

std::span<const std::string_view> EnumNames<ScreenMatchMode>::Get() {
  static constexpr std::array<std::string_view, 3> names = {"MatchWidthOrHeight", "Expand", "Shrink"};
  return names;
}

float CanvasScaler::ScaleFor(Vec2 screen, Vec2 reference, ScreenMatchMode mode, float match) {
  if (!(screen.x > 0) || !(screen.y > 0) || !(reference.x > 0) || !(reference.y > 0)) return 1;
  const float across = screen.x / reference.x;
  const float up = screen.y / reference.y;
  float scale = 1;
  switch (mode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      const float t = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
      // The ends exactly, so a reference-sized screen scales by 1 and not by a rounded power.
      if (t == 0) {
        scale = across;
      } else if (t == 1) {
        scale = up;
      } else {
        scale = std::exp2(std::log2(across) * (1 - t) + std::log2(up) * t);
      }
      break;
    }
    case ScreenMatchMode::Expand:
      scale = std::min(across, up);
      break;
    case ScreenMatchMode::Shrink:
      scale = std::max(across, up);
      break;
  }
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

void CanvasScaler::Awake() {
  if (!hasReference_) {
    referencePosition_ = transform().position();
    hasReference_ = true;
  }
  Apply();
}

void CanvasScaler::Apply() {
  const IScreen* screen = scene().services().screen;
  if (screen == nullptr || screen->width() <= 0 || screen->height() <= 0) return;
  if (!hasReference_) Awake();
  const Vec2 pixels(static_cast<float>(screen->width()), static_cast<float>(screen->height()));
  const Vec2 reference(referenceResolution.x > 0 ? referenceResolution.x : pixels.x,
                       referenceResolution.y > 0 ? referenceResolution.y : pixels.y);
  const Fit fit{pixels, reference, screenMatchMode, matchWidthOrHeight, scene().objects().size()};
  const bool same = hasFit_ && fit == fitted_;
  // A root below another object (a board on the station's content) is put back every frame,
  // as that object may move; a root of the scene stays where it was put.
  if (same && gameObject()->parent() == nullptr) return;
  fitted_ = fit;
  hasFit_ = true;
  const float s = ScaleFor(pixels, reference, screenMatchMode, matchWidthOrHeight);
  scaleFactor_ = s;
  canvasSize_ = pixels / s;

  // An overlay canvas lies flat on the screen, whatever its parent does.
  Transform& t = transform();
  Vec3 place;
  if (RectTransform* rect = GetComponent<RectTransform>()) {
    rect->size = canvasSize_;
    place = Vec3(rect->pivot.x * pixels.x, rect->pivot.y * pixels.y, referencePosition_.z);
  } else {
    const Vec2 p = pixels * 0.5f + (Vec2(referencePosition_) - reference * 0.5f) * s;
    place = Vec3(p.x, p.y, referencePosition_.z);
  }
  Vec3 scale(s);
  if (const GameObject* parent = gameObject()->parent()) {
    const Vec3 above = parent->transform().lossyScale();
    for (int i = 0; i < 3; ++i) scale[i] = above[i] != 0 ? s / above[i] : s;
  }
  t.SetLocalScale(scale);
  t.SetRotation(Quat(1, 0, 0, 0));
  t.SetPosition(place);
  if (same) return;

  // The room the screen gives beyond the reference layout, canvas units: anchored elements
  // move into it, each by its own anchor less what its anchored ancestors moved it already.
  const Vec2 room = canvasSize_ - reference;
  for (GameObject* child : gameObject()->children()) Anchor(*child, Vec2(0, 0), room);
}

void CanvasScaler::Anchor(GameObject& object, Vec2 inherited, Vec2 room) {
  // A canvas within the canvas fits itself.
  if (object.GetComponent<CanvasScaler>() != nullptr) return;
  Vec2 moved = inherited;
  if (RectTransform* rect = object.GetComponent<RectTransform>(); rect != nullptr && rect->anchor) {
    const Vec2 a = *rect->anchor;
    moved = (a - Vec2(0.5f, 0.5f)) * room;
    const Vec2 change = moved - inherited - rect->anchorShift();
    if (change != Vec2(0, 0)) {
      // Canvas units along the root's axes, which are the screen's.
      Transform& t = rect->transform();
      t.SetPosition(t.position() + Vec3(change * scaleFactor_, 0));
      rect->SetAnchorShift(moved - inherited);
    }
  }
  for (GameObject* child : object.children()) Anchor(*child, moved, room);
}

}  // namespace rada
