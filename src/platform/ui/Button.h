#pragma once
// A button of the UI toolkit and the calls a press makes.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace rada {

// One call that a press makes: an operation of a component, with its arguments as a JSON
// array text ("[false]", "[]", "[\"Võta Pitsu\"]"; an empty text means no arguments).
struct ButtonBinding {
  Ref<Component> target;
  std::string method;
  std::string args;

  template <class Visit>
  void Fields(Visit& v) {
    v("target", target, kPublic);
    v("method", method, kPublic);
    v("args", args, kPublic);
  }
};

class Button : public Component {
  RADA_COMPONENT(Button)

 public:
  Button() = default;
  // Listeners added from code belong to the instance that added them; a clone keeps only the
  // designer's bindings.
  Button(const Button& o) : Component(o), interactable(o.interactable), onClick(o.onClick) {}

  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  template <class Visit>
  void Fields(Visit& v) {
    v("interactable", interactable, kPublic);
    v("onClick", onClick, kPublic);
  }

  // Runs every binding in order, then the code listeners. A binding with bad arguments, or an
  // exception from an operation, escapes to the caller (the scene logs it); a binding whose
  // target is gone is skipped with a warning.
  void Press();
  // The pointer path: presses only when the button is on an active object, enabled and
  // interactable.
  void OnPointerClick();
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace rada
