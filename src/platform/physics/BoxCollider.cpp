#include "platform/physics/BoxCollider.h"

#include <typeinfo>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(BoxCollider)

namespace detail {

void ActiveColliders(const Scene& scene, std::vector<BoxCollider*>& out) {
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      // Every frame over every component: the exact type is a cheaper test than a cast through
      // each component's bases, and nothing derives from a box collider.
      const Component& component = *c;
      if (typeid(component) != typeid(BoxCollider) || !component.enabled()) continue;
      out.push_back(static_cast<BoxCollider*>(c.get()));
    }
  }
}

}  // namespace detail

}  // namespace rada
