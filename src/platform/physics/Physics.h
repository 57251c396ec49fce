#pragma once
// platform/physics owns box colliders, the contacts between them and ray casts against them.
//
// Box colliders, ray casts against them and contacts between them.
//
// A collider takes part while it is enabled and its object is active. Boxes are oriented by
// their object's world pose and scaled by its scale; sizes and distances are scene units
// (metres).

#include <limits>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/ContactTracker.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Math.h"

namespace rada {

class Scene;

struct RaycastHit {
  BoxCollider* collider = nullptr;  // valid for the frame of the cast
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // of the face the ray entered by, unit length
  float distance = 0;    // from the ray's origin
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest active collider the ray enters within maxDistance. A collider that holds the
  // ray's origin is not hit, since the ray never enters it.
  static bool Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);
  static bool Raycast(Scene& scene, const Ray& ray, float maxDistance = kInfinity);
  // Whether two active boxes overlap or touch.
  static bool Overlap(const BoxCollider& a, const BoxCollider& b);
};

}  // namespace rada
