/*
 * Looks up elements of the game's canvas, reads their texts and presses their buttons. Find
 * prefers the reference fields of the UIController and falls back to object names. ButtonCalling
 * finds a button by what its click calls, and Tap then posts the click to the scene instead of
 * running it at once. CollectTexts gathers the texts that are active and enabled.
 */
#include "host/scenario/Hud.h"

#include <algorithm>
#include <cctype>

#include "host/scenario/FieldPath.h"
#include "loader/FieldReader.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

GameObject* ObjectOf(Entity* e) {
  if (auto* o = dynamic_cast<GameObject*>(e)) return o;
  if (auto* c = dynamic_cast<Component*>(e)) return c->gameObject();
  return nullptr;
}

void CollectTexts(const GameObject& o, std::span<const GameObject* const> leaveOut, std::vector<std::string>& out) {
  if (!o.activeInHierarchy()) return;
  // Leaving out an object leaves out everything below it as well, because the walk returns before
  // reaching its children.
  if (std::find(leaveOut.begin(), leaveOut.end(), &o) != leaveOut.end()) return;
  for (const auto& c : o.components()) {
    auto* t = dynamic_cast<Text*>(c.get());
    if (t != nullptr && t->enabled() && !t->text.empty()) out.push_back(t->text);
  }
  for (const GameObject* child : o.children()) CollectTexts(*child, leaveOut, out);
}

}  // namespace

GameObject* Hud::Find(Scene& scene, std::string_view name, std::string& error) {
  if (GameObject* canvas = scene.FindWithTag("Canvas")) {
    if (Component* ui = canvas->GetComponentByTypeName("UIController")) {
      bool found = false;
      Entity* target = FieldReader::Reference(*ui, name, found);
      if (found) {
        // A field of that name settles the search even when it refers to nothing: the caller gets
        // null and this message, not an object that happens to share the name.
        GameObject* o = ObjectOf(target);
        if (o == nullptr) error = "the UIController field \"" + std::string(name) + "\" refers to nothing";
        return o;
      }
    }
  }
  std::string notFound;
  if (GameObject* o = FieldPath::FindObject(scene, name, notFound, false)) return o;
  error = "no HUD element \"" + std::string(name) + "\" (neither a reference field of the UIController nor an object)";
  return nullptr;
}

bool Hud::Shown(const GameObject& element) { return element.activeInHierarchy(); }

Button* Hud::ButtonCalling(Scene& scene, std::string_view method, const GameObject* root,
                           std::optional<std::string_view> args) {
  std::vector<Button*> buttons;
  if (root != nullptr) {
    root->GetComponentsInChildren(buttons);
  } else {
    for (const auto& o : scene.objects()) {
      if (Button* b = o->GetComponent<Button>()) buttons.push_back(b);
    }
  }
  // Arguments are compared without their white space, so "1, 2" matches "1,2". When no args are
  // passed, the method name alone decides.
  auto squeezed = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return out;
  };
  for (Button* b : buttons) {
    // Buttons that could not take a tap are passed over, so a hidden one does not stand in the way
    // of a later one with the same binding.
    if (!b->gameObject()->activeInHierarchy() || !b->enabled() || !b->interactable) continue;
    for (const ButtonBinding& binding : b->onClick) {
      if (binding.method == method && (!args || squeezed(binding.args) == squeezed(*args))) return b;
    }
  }
  return nullptr;
}

std::string Hud::Tap(Scene& scene, Button& button) {
  if (!button.gameObject()->activeInHierarchy()) return "is hidden";
  if (!button.enabled() || !button.interactable) return "is shown but does not take taps (not interactable)";
  // The click runs later, when the button may be gone; the Ref is asked again then, and a null
  // result drops the click. The empty string returned below means the click was posted, not that
  // it has run.
  Ref<Button> ref(&button);
  scene.PostPress([ref] {
    if (Button* b = ref.get()) b->OnPointerClick();
  });
  return "";
}

bool Hud::TextOf(const GameObject& element, std::string& text) {
  const Text* t = element.GetComponentInChildren<Text>();
  if (t == nullptr) return false;
  text = t->text;
  return true;
}

Button* Hud::ButtonOf(const GameObject& element) { return element.GetComponentInChildren<Button>(); }

Vec2 Hud::FromLayout(const Scene& scene, Vec2 point) {
  const GameObject* canvas = scene.FindWithTag("Canvas");
  const CanvasScaler* scaler = canvas != nullptr ? canvas->GetComponent<CanvasScaler>() : nullptr;
  if (scaler == nullptr) return point;
  // The root's transform carries the layout's units, from the root's place in it, to pixels.
  const Vec3 local = Vec3(point.x, point.y, 0) - scaler->referencePosition();
  const Vec3 p = canvas->transform().TransformPoint(Vec3(local.x, local.y, 0));
  return Vec2(p.x, p.y);
}

std::vector<std::string> Hud::VisibleTexts(Scene& scene, std::span<const GameObject* const> leaveOut) {
  std::vector<std::string> out;
  if (const GameObject* canvas = scene.FindWithTag("Canvas")) CollectTexts(*canvas, leaveOut, out);
  return out;
}

}  // namespace rada
