#include "platform/physics/BoxCollider.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(BoxCollider)

namespace detail {

void ActiveColliders(const Scene& scene, std::vector<BoxCollider*>& out) {
  // The scene lists exactly the box colliders that are enabled on active objects.
  for (Component* c : scene.Listed(ListedKind::BoxCollider)) out.push_back(static_cast<BoxCollider*>(c));
}

}  // namespace detail

}  // namespace rada
