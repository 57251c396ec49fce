#pragma once
// A scene reference that a component cannot work without. A scene that leaves it unset is bad
// scene data: the call stops with a message naming the component, its object and the field,
// which the scene host logs as an error line, instead of the frame crashing.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rada {

template <class T>
T& Required(const Ref<T>& ref, const Component& owner, std::string_view field) {
  T* target = ref.get();
  if (target == nullptr) {
    const GameObject* o = owner.gameObject();
    throw std::runtime_error(std::string(owner.TypeName()) + " on " + (o != nullptr ? o->name() : "?") + ": " +
                             std::string(field) + " is not set");
  }
  return *target;
}

}  // namespace rada
