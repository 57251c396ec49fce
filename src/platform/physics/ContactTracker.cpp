#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <cstddef>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/OrientedBox.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace {

bool SameBody(const BoxCollider& a, const BoxCollider& b) {
  const GameObject* oa = a.gameObject();
  const GameObject* ob = b.gameObject();
  return oa == ob || oa->IsDescendantOf(ob) || ob->IsDescendantOf(oa);
}

void NotifyContact(BoxCollider& self, BoxCollider& other) {
  // By index, up to the components there are now: a handler may add components to its own
  // object (they are not asked), which may move the vector; none is ever taken away.
  const GameObject& o = *self.gameObject();
  const size_t count = o.components().size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = o.components()[i].get();
    auto* handler = dynamic_cast<IContactHandler*>(c);
    if (handler == nullptr) continue;
    // The handler may switch off others on its object; each is asked afresh.
    if (!c->isActiveAndEnabled()) continue;
    self.scene().Guard([&] { handler->OnContactEnter(other); });
  }
}

}  // namespace

void ContactTracker::Step(Scene& scene) {
  std::vector<BoxCollider*>& colliders = colliders_;
  colliders.clear();
  detail::ActiveColliders(scene, colliders);
  // A collider's world box is worked out when a pair first needs it: a lone collider (the
  // player's body while no content stands) or one body's own colliders need none.
  boxes_.resize(colliders.size());
  boxed_.assign(colliders.size(), 0);
  auto box = [&](size_t i) -> const detail::OrientedBox& {
    if (boxed_[i] == 0) {
      boxes_[i] = detail::WorldBox(*colliders[i]);
      boxed_[i] = 1;
    }
    return boxes_[i];
  };

  // A live collider at the address a pair kept is the one it kept.
  auto wasTouching = [&](const Entity* a, const Entity* b) {
    return std::any_of(touching_.begin(), touching_.end(), [&](const Pair& p) {
      return p.addressA == a && p.addressB == b && !p.a.expired() && !p.b.expired();
    });
  };
  std::vector<Pair>& now = now_;
  now.clear();
  for (size_t i = 0; i < colliders.size(); ++i) {
    for (size_t j = i + 1; j < colliders.size(); ++j) {
      BoxCollider* a = colliders[i];
      BoxCollider* b = colliders[j];
      if (SameBody(*a, *b) || !detail::BoxesOverlap(box(i), box(j))) continue;
      now.push_back(Pair{a->weak_from_this(), b->weak_from_this(), a, b});
      if (wasTouching(a, b)) continue;
      // Delivered with the next frame's events; either side may be gone by then.
      std::weak_ptr<Entity> wa = a->weak_from_this();
      std::weak_ptr<Entity> wb = b->weak_from_this();
      scene.PostEvent([wa, wb] {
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
  touching_.swap(now);
}

}  // namespace rada
