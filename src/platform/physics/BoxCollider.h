#pragma once
// A box collider.
//
// A collider takes part while it is enabled and its object is active. Boxes are oriented by
// their object's world pose and scaled by its scale; sizes and distances are scene units
// (metres).

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

class Scene;

class BoxCollider final : public Component {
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

  ListedKind listedKind() const override { return ListedKind::BoxCollider; }
};

namespace detail {

// Shared by the ray casts and the contact tracker: appends the enabled colliders on active
// objects of the scene, in scene order.
void ActiveColliders(const Scene& scene, std::vector<BoxCollider*>& out);

}  // namespace detail

}  // namespace rada
