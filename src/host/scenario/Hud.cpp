#include "host/scenario/Hud.h"

#include <algorithm>

#include "host/loader/FieldReader.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

GameObject* ObjectOf(Entity* e) {
  if (auto* o = dynamic_cast<GameObject*>(e)) return o;
  if (auto* c = dynamic_cast<Component*>(e)) return c->gameObject();
  return nullptr;
}

GameObject* FindByPath(Scene& scene, std::string_view path) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) return scene.FindByName(path);
  const std::string_view first = path.substr(0, slash);
  for (const auto& o : scene.objects()) {
    if (o->parent() != nullptr || o->name() != first) continue;
    GameObject* g = o.get();
    std::string_view rest = path.substr(slash + 1);
    while (g != nullptr && !rest.empty()) {
      const size_t s = rest.find('/');
      const std::string_view part = rest.substr(0, s);
      GameObject* next = nullptr;
      for (GameObject* c : g->children()) {
        if (c->name() == part) {
          next = c;
          break;
        }
      }
      g = next;
      rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
    }
    if (g != nullptr) return g;
  }
  return nullptr;
}

void CollectTexts(const GameObject& o, std::span<const GameObject* const> leaveOut, std::vector<std::string>& out) {
  if (!o.activeInHierarchy()) return;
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
        GameObject* o = ObjectOf(target);
        if (o == nullptr) error = "the UIController field \"" + std::string(name) + "\" refers to nothing";
        return o;
      }
    }
  }
  if (GameObject* o = FindByPath(scene, name)) return o;
  error = "no HUD element \"" + std::string(name) + "\" (neither a reference field of the UIController nor an object)";
  return nullptr;
}

bool Hud::Shown(const GameObject& element) { return element.activeInHierarchy(); }

bool Hud::TextOf(const GameObject& element, std::string& text) {
  const Text* t = element.GetComponentInChildren<Text>();
  if (t == nullptr) return false;
  text = t->text;
  return true;
}

Button* Hud::ButtonOf(const GameObject& element) { return element.GetComponentInChildren<Button>(); }

std::vector<std::string> Hud::VisibleTexts(Scene& scene, std::span<const GameObject* const> leaveOut) {
  std::vector<std::string> out;
  if (const GameObject* canvas = scene.FindWithTag("Canvas")) CollectTexts(*canvas, leaveOut, out);
  return out;
}

}  // namespace rada
