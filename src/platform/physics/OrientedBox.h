#pragma once
// Colliders in world space, for the overlap tests of the ray casts and the contact tracker.

#include <array>

#include "platform/scene/Math.h"

namespace rada {

class BoxCollider;

namespace detail {

// A collider in world space: centre, unit axes and half edge lengths along them.
struct OrientedBox {
  Vec3 center;
  std::array<Vec3, 3> axis;
  Vec3 half;
};

OrientedBox WorldBox(const BoxCollider& c);
// Separating-axis test over the 15 candidate axes of two boxes.
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b);

}  // namespace detail

}  // namespace rada
