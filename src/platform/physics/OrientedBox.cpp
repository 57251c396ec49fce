/*
 * Turns colliders into world-space boxes and tests two of them by seeking an axis on which their
 * projections stay apart. WorldBox moves the scale into the half lengths, leaving the unit axes
 * that the projections rely on.
 */
#include "platform/physics/OrientedBox.h"

#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"

namespace rada::detail {

namespace {

float Radius(const OrientedBox& b, Vec3 axis) {
  return b.half.x * std::abs(glm::dot(b.axis[0], axis)) + b.half.y * std::abs(glm::dot(b.axis[1], axis)) +
         b.half.z * std::abs(glm::dot(b.axis[2], axis));
}

}  // namespace

OrientedBox WorldBox(const BoxCollider& c) {
  const Mat4 m = c.transform().localToWorld();
  OrientedBox b;
  b.center = Vec3(m * Vec4(c.center, 1));
  for (int i = 0; i < 3; ++i) {
    const Vec3 col(m[i]);
    const float len = glm::length(col);
    // A scale of 0 leaves no direction to normalize; the half length is then 0 too, so the
    // substitute axis adds no extent.
    b.axis[i] = len > 0 ? col / len : Vec3(i == 0, i == 1, i == 2);
    b.half[i] = std::abs(c.size[i]) * 0.5f * len;
  }
  return b;
}

bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
  const Vec3 d = b.center - a.center;
  auto separated = [&](Vec3 axis) {
    const float len = glm::length(axis);
    if (len < 1e-6f) return false;  // parallel edges: covered by the face axes
    axis /= len;
    // Strictly greater, so boxes that just touch, say 2 apart with radii of 1 each, count as
    // overlapping.
    return std::abs(glm::dot(d, axis)) > Radius(a, axis) + Radius(b, axis);
  };
  for (int i = 0; i < 3; ++i) {
    if (separated(a.axis[i]) || separated(b.axis[i])) return false;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (separated(glm::cross(a.axis[i], b.axis[j]))) return false;
    }
  }
  return true;
}

}  // namespace rada::detail
