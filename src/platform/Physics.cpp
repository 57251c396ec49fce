/*
 * Tests box colliders against rays and against each other, going through the scene's active ones
 * without any spatial index. Ray casts move the ray into each collider's local frame, while
 * overlaps and contacts compare world-space boxes built by WorldBox. ContactTracker::Step keeps
 * the pairs that touched in the last step and posts an event for each pair not among them, so
 * contact handlers run later, outside the step.
 */
#include "platform/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(BoxCollider)

namespace {

// A collider in world space: centre, unit axes and half edge lengths along them.
struct OrientedBox {
  Vec3 center;
  std::array<Vec3, 3> axis;
  Vec3 half;
};

// The length of a matrix column is the scale along that axis, so size 2 under scale 3 gives a half
// length of 3. An axis scaled to zero gets a substitute unit axis and half length 0, which avoids
// a division by zero.
OrientedBox WorldBox(const BoxCollider& c) {
  const Mat4 m = c.transform().localToWorld();
  OrientedBox b;
  b.center = Vec3(m * Vec4(c.center, 1));
  for (int i = 0; i < 3; ++i) {
    const Vec3 col(m[i]);
    const float len = glm::length(col);
    b.axis[i] = len > 0 ? col / len : Vec3(i == 0, i == 1, i == 2);
    b.half[i] = std::abs(c.size[i]) * 0.5f * len;
  }
  return b;
}

// Half the length of the box's shadow on an axis, which must be of unit length to compare with
// world distances. A cube with half lengths 0.5 seen along (0.707, 0.707, 0) gives about 0.707.
float Radius(const OrientedBox& b, Vec3 axis) {
  return b.half.x * std::abs(glm::dot(b.axis[0], axis)) + b.half.y * std::abs(glm::dot(b.axis[1], axis)) +
         b.half.z * std::abs(glm::dot(b.axis[2], axis));
}

// Separating-axis test over the 15 candidate axes of two boxes.
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
  const Vec3 d = b.center - a.center;
  auto separated = [&](Vec3 axis) {
    const float len = glm::length(axis);
    if (len < 1e-6f) return false;  // parallel edges: covered by the face axes
    axis /= len;
    // Strictly greater, so touching boxes count as overlapping: unit cubes with centres 1 apart
    // compare 1 with 0.5 + 0.5.
    return std::abs(glm::dot(d, axis)) > Radius(a, axis) + Radius(b, axis);
  };
  for (int i = 0; i < 3; ++i) {
    if (separated(a.axis[i]) || separated(b.axis[i])) return false;
  }
  // The face axes alone miss boxes that pass each other edge to edge; the cross products of their
  // edges find that gap.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (separated(glm::cross(a.axis[i], b.axis[j]))) return false;
    }
  }
  return true;
}

// Slab test in the collider's local frame. The map from world to local is affine, so the
// ray's parameter, and with it the distance along a unit direction, is the same in both.
bool RayBox(const BoxCollider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
  const Mat4 m = c.transform().localToWorld();
  const Mat4 inv = glm::inverse(m);
  const Vec3 o = Vec3(inv * Vec4(ray.origin, 1)) - c.center;
  // With w = 0 the translation drops out. The result is not normalised again, because its changed
  // length is what keeps t in world units: under scale 2 it has length 0.5, and t = 4 covers 2
  // local units.
  const Vec3 dir = Vec3(inv * Vec4(ray.direction, 0));
  const Vec3 half = glm::abs(c.size) * 0.5f;
  float tEnter = -Physics::kInfinity;
  float tExit = Physics::kInfinity;
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them, so it either misses the box or
    // leaves the interval as it is.
    if (std::abs(dir[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    // A ray from x = -3 along +x meets a unit cube at t0 = 2.5 and t1 = 3.5, and enters by the
    // negative face.
    float t0 = (-half[i] - o[i]) / dir[i];
    float t1 = (half[i] - o[i]) / dir[i];
    float sign = -1;  // entering through the face on the negative side
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1;
    }
    // The ray is inside the box once it has entered all slabs, so the latest entry names the face
    // that was hit.
    if (t0 > tEnter) {
      tEnter = t0;
      enterAxis = i;
      enterSign = sign;
    }
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return false;
  }
  // A negative entry means that the box lies behind the origin or holds it. No entry axis is set
  // when no slab gave a usable entry.
  if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance || !std::isfinite(tEnter)) return false;
  Vec3 localNormal(0, 0, 0);
  localNormal[enterAxis] = enterSign;
  // Normals go through the inverse transpose, since the plain matrix would tilt them off the face
  // under uneven scale.
  const Vec3 n = Vec3(glm::transpose(inv) * Vec4(localNormal, 0));
  hit.collider = const_cast<BoxCollider*>(&c);
  hit.distance = tEnter;
  hit.point = ray.GetPoint(tEnter);
  hit.normal = glm::length(n) > 0 ? glm::normalize(n) : localNormal;
  return true;
}

// Appends borrowed pointers in scene order; the scene's objects keep owning the colliders.
void ActiveColliders(const Scene& scene, std::vector<BoxCollider*>& out) {
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      auto* box = dynamic_cast<BoxCollider*>(c.get());
      if (box != nullptr && box->enabled()) out.push_back(box);
    }
  }
}

// Colliders on one object, or on an object and its ancestor, make no contact with each other.
// Those on sibling objects still do.
bool SameBody(const BoxCollider& a, const BoxCollider& b) {
  const GameObject* oa = a.gameObject();
  const GameObject* ob = b.gameObject();
  return oa == ob || oa->IsDescendantOf(ob) || ob->IsDescendantOf(oa);
}

void NotifyContact(BoxCollider& self, BoxCollider& other) {
  // A copy: a handler may add components to its own object.
  const std::vector<std::shared_ptr<Component>> components = self.gameObject()->components();
  for (const auto& c : components) {
    auto* handler = dynamic_cast<IContactHandler*>(c.get());
    if (handler == nullptr) continue;
    // The handler may switch off others on its object; each is asked afresh.
    if (!c->isActiveAndEnabled()) continue;
    self.scene().Guard([&] { handler->OnContactEnter(other); });
  }
}

}  // namespace

bool Physics::Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance) {
  // Written as a negation so that a NaN length is refused along with a zero one.
  if (!(glm::length(ray.direction) > 0)) return false;
  Ray unit = ray;
  unit.direction = glm::normalize(ray.direction);
  std::vector<BoxCollider*> colliders;
  ActiveColliders(scene, colliders);
  bool found = false;
  for (BoxCollider* c : colliders) {
    RaycastHit h;
    if (!RayBox(*c, unit, maxDistance, h)) continue;
    // On equal distances the collider found first stays. The caller's hit is left untouched when
    // nothing is struck.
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

// Unlike contacts, this also compares boxes that belong to one body.
bool Physics::Overlap(const BoxCollider& a, const BoxCollider& b) {
  if (!a.active() || !b.active()) return false;
  return BoxesOverlap(WorldBox(a), WorldBox(b));
}

void ContactTracker::Step(Scene& scene) {
  std::vector<BoxCollider*> colliders;
  ActiveColliders(scene, colliders);
  std::vector<OrientedBox> boxes;
  boxes.reserve(colliders.size());
  // Each box is computed once here, as the pair loop below uses it many times.
  for (const BoxCollider* c : colliders) boxes.push_back(WorldBox(*c));

  // An expired entry locks to null and so matches no live collider, even one that reuses the old
  // address.
  auto wasTouching = [&](const Entity* a, const Entity* b) {
    return std::any_of(touching_.begin(), touching_.end(),
                       [&](const Pair& p) { return p.first.lock().get() == a && p.second.lock().get() == b; });
  };
  std::vector<Pair> now;
  for (size_t i = 0; i < colliders.size(); ++i) {
    for (size_t j = i + 1; j < colliders.size(); ++j) {
      BoxCollider* a = colliders[i];
      BoxCollider* b = colliders[j];
      if (SameBody(*a, *b) || !BoxesOverlap(boxes[i], boxes[j])) continue;
      // Recorded before the test for old contacts; otherwise a lasting contact would be forgotten
      // and reported again a step later.
      now.emplace_back(a->weak_from_this(), b->weak_from_this());
      if (wasTouching(a, b)) continue;
      // Delivered with the next frame's events; either side may be gone by then.
      std::weak_ptr<Entity> wa = a->weak_from_this();
      std::weak_ptr<Entity> wb = b->weak_from_this();
      scene.PostEvent([wa, wb] {
        // The locked pointers keep both colliders in memory through both notifications, whatever
        // the first handler removes.
        auto ea = wa.lock();
        auto eb = wb.lock();
        if (!ea || !eb) return;
        auto& ca = static_cast<BoxCollider&>(*ea);
        auto& cb = static_cast<BoxCollider&>(*eb);
        NotifyContact(ca, cb);
        NotifyContact(cb, ca);
      });
    }
  }
  touching_ = std::move(now);
}

}  // namespace rada
