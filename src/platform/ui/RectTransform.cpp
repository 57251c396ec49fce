#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace rada {

RADA_COMPONENT_IMPL(RectTransform)

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
  const Rect r = rect();
  const Transform& t = transform();
  corners[0] = t.TransformPoint(Vec3(r.x, r.y, 0));
  corners[1] = t.TransformPoint(Vec3(r.x, r.y + r.height, 0));
  corners[2] = t.TransformPoint(Vec3(r.x + r.width, r.y + r.height, 0));
  corners[3] = t.TransformPoint(Vec3(r.x + r.width, r.y, 0));
}

Vec2 RectTransform::anchoredPosition() const {
  const Vec3 p = transform().localPosition();
  return Vec2(p.x, p.y);
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  Transform& t = transform();
  t.SetLocalPosition(Vec3(p.x, p.y, t.localPosition().z));
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& local) {
  // On an overlay canvas a screen point is the line through (x, y) along the canvas normal;
  // the local point is where that line meets the rectangle's plane.
  const Mat4 m = rect.transform().localToWorld();
  const Vec3 origin(m[3]);
  const Vec3 normal = glm::cross(Vec3(m[0]), Vec3(m[1]));
  const float area = glm::length(normal);
  const Vec3 along(0, 0, 1);
  const float facing = glm::dot(along, normal);
  // Edge-on (within about 0.0001 degrees) or squashed flat: no point to be found.
  if (!std::isfinite(facing) || !(area > 0) || std::abs(facing) < 1e-6f * area) return false;
  const Vec3 p(screenPoint.x, screenPoint.y, 0);
  const float t = glm::dot(origin - p, normal) / facing;
  const Vec3 hit = p + along * t;
  const Vec3 l = rect.transform().InverseTransformPoint(hit);
  if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
  local = Vec2(l.x, l.y);
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
  const Rect r = rect.rect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace rada
