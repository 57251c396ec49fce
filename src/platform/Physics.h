#pragma once
// Box colliders, ray casts against them and contacts between them.
//
// A collider takes part while it is enabled and its object is active. Boxes are oriented by
// their object's world pose and scaled by its scale; sizes and distances are scene units
// (metres).

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace rada {

class Scene;

class BoxCollider : public Component {
  RADA_COMPONENT(BoxCollider)

 public:
  Vec3 center{0, 0, 0};  // in the object's local frame
  Vec3 size{1, 1, 1};    // edge lengths in the object's local frame
  bool isTrigger = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("center", center, kPublic);
    v("size", size, kPublic);
    v("isTrigger", isTrigger, kPublic);
  }

  // Whether it takes part in ray casts and contacts now.
  bool active() const { return isActiveAndEnabled(); }
};

struct RaycastHit {
  BoxCollider* collider = nullptr;  // valid for the frame of the cast
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // of the face the ray entered by, unit length
  float distance = 0;    // from the ray's origin
};

// A component beside a collider that wants to hear when another collider begins to touch a
// collider on its object. Delivered with the frame's events, to enabled components on active
// objects.
class IContactHandler {
 public:
  virtual ~IContactHandler() = default;
  virtual void OnContactEnter(BoxCollider& other) = 0;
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

// Finds colliders that began to touch since the last step and queues a contact event for
// each such pair; a pair that parts and touches again makes a new contact. The host owns one
// and steps it before each frame, after it has moved the bodies of its world.
class ContactTracker {
 public:
  void Step(Scene& scene);

 private:
  using Pair = std::pair<std::weak_ptr<Entity>, std::weak_ptr<Entity>>;
  std::vector<Pair> touching_;
};

}  // namespace rada
