#pragma once
// Contacts between box colliders.

#include <memory>
#include <vector>

#include "platform/physics/OrientedBox.h"

namespace rada {

class BoxCollider;
class Entity;
class Scene;

// A component beside a collider that wants to hear when another collider begins to touch a
// collider on its object. Delivered with the frame's events, to enabled components on active
// objects.
class IContactHandler {
 public:
  virtual ~IContactHandler() = default;
  virtual void OnContactEnter(BoxCollider& other) = 0;
};

// Finds colliders that began to touch since the last step and queues a contact event for
// each such pair; a pair that parts and touches again makes a new contact. The host owns one
// and steps it before each frame, after it has moved the bodies of its world.
class ContactTracker {
 public:
  void Step(Scene& scene);

 private:
  // Two colliders touching, in scene order; the addresses are compared only while both live.
  struct Pair {
    std::weak_ptr<Entity> a, b;
    const Entity* addressA = nullptr;
    const Entity* addressB = nullptr;
  };
  std::vector<Pair> touching_;
  // Kept from step to step: the host steps the tracker before every frame.
  std::vector<BoxCollider*> colliders_;
  std::vector<detail::OrientedBox> boxes_;
  std::vector<char> boxed_;  // 1 where boxes_ holds this step's box of the collider
  std::vector<Pair> now_;
};

}  // namespace rada
