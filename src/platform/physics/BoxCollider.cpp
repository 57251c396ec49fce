#include "platform/physics/BoxCollider.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(BoxCollider)

namespace detail {

void ActiveColliders(const Scene& scene, std::vector<BoxCollider*>& out) {
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      auto* box = dynamic_cast<BoxCollider*>(c.get());
      if (box != nullptr && box->enabled()) out.push_back(box);
    }
  }
}

}  // namespace detail

}  // namespace rada
