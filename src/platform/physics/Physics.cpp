#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/physics/OrientedBox.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace {

// Slab test in the collider's local frame. The map from world to local is affine, so the
// ray's parameter, and with it the distance along a unit direction, is the same in both.
bool RayBox(const BoxCollider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
  const Mat4 m = c.transform().localToWorld();
  const Mat4 inv = glm::inverse(m);
  const Vec3 o = Vec3(inv * Vec4(ray.origin, 1)) - c.center;
  const Vec3 dir = Vec3(inv * Vec4(ray.direction, 0));
  const Vec3 half = glm::abs(c.size) * 0.5f;
  float tEnter = -Physics::kInfinity;
  float tExit = Physics::kInfinity;
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(dir[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float t0 = (-half[i] - o[i]) / dir[i];
    float t1 = (half[i] - o[i]) / dir[i];
    float sign = -1;  // entering through the face on the negative side
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1;
    }
    if (t0 > tEnter) {
      tEnter = t0;
      enterAxis = i;
      enterSign = sign;
    }
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return false;
  }
  if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance || !std::isfinite(tEnter)) return false;
  Vec3 localNormal(0, 0, 0);
  localNormal[enterAxis] = enterSign;
  const Vec3 n = Vec3(glm::transpose(inv) * Vec4(localNormal, 0));
  hit.collider = const_cast<BoxCollider*>(&c);
  hit.distance = tEnter;
  hit.point = ray.GetPoint(tEnter);
  hit.normal = glm::length(n) > 0 ? glm::normalize(n) : localNormal;
  return true;
}

}  // namespace

bool Physics::Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance) {
  if (!(glm::length(ray.direction) > 0)) return false;
  Ray unit = ray;
  unit.direction = glm::normalize(ray.direction);
  bool found = false;
  // Nothing runs game code here, so the scene's own list is walked as it stands.
  for (Component* c : scene.Listed(ListedKind::BoxCollider)) {
    RaycastHit h;
    if (!RayBox(static_cast<BoxCollider&>(*c), unit, maxDistance, h)) continue;
    if (found && h.distance >= hit.distance) continue;
    hit = h;
    found = true;
  }
  return found;
}

bool Physics::Raycast(Scene& scene, const Ray& ray, float maxDistance) {
  RaycastHit hit;
  return Raycast(scene, ray, hit, maxDistance);
}

bool Physics::Overlap(const BoxCollider& a, const BoxCollider& b) {
  if (!a.active() || !b.active()) return false;
  return detail::BoxesOverlap(detail::WorldBox(a), detail::WorldBox(b));
}

}  // namespace rada
