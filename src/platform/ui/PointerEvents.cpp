#include "platform/ui/PointerEvents.h"

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"

namespace rada {

namespace {

bool TakesPointer(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* b = dynamic_cast<const Button*>(c.get())) {
      if (b->interactable) return true;
      continue;
    }
    if (dynamic_cast<const IDragHandler*>(c.get()) != nullptr) return true;
    if (dynamic_cast<const IBeginDragHandler*>(c.get()) != nullptr) return true;
    if (dynamic_cast<const IDropHandler*>(c.get()) != nullptr) return true;
  }
  return false;
}

// Every enabled handler of the kind on the object, asked afresh: one handler may switch off
// another. By index, up to the components there are now: a handler may add components to its
// object (they are not asked), which may move the vector; none is ever taken away.
template <class Handler, class Call>
void Send(GameObject& o, Call call) {
  const size_t count = o.components().size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = o.components()[i].get();
    auto* h = dynamic_cast<Handler*>(c);
    if (h == nullptr || !c->isActiveAndEnabled()) continue;
    call(*h);
  }
}

}  // namespace

PointerEvents::PointerEvents() : state_(std::make_shared<State>()) {}

void PointerEvents::Down(Scene& scene, int32_t pointerId, Vec2 screen) {
  std::weak_ptr<State> state = state_;
  Scene* s = &scene;
  scene.PostEvent([state, s, pointerId, screen] {
    auto st = state.lock();
    if (!st) return;
    // A pointer that went down again without coming up starts afresh.
    st->erase(std::remove_if(st->begin(), st->end(), [&](const Pointer& p) { return p.id == pointerId; }), st->end());
    st->push_back(Pointer{pointerId, ElementAt(*s, screen), screen, false});
  });
}

void PointerEvents::Move(Scene& scene, int32_t pointerId, Vec2 screen) {
  std::weak_ptr<State> state = state_;
  scene.PostEvent([state, pointerId, screen] {
    if (auto st = state.lock()) DeliverMove(*st, pointerId, screen);
  });
}

void PointerEvents::Up(Scene& scene, int32_t pointerId, Vec2 screen) {
  std::weak_ptr<State> state = state_;
  Scene* s = &scene;
  scene.PostEvent([state, s, pointerId, screen] {
    auto st = state.lock();
    if (!st) return;
    Pointer* p = Held(*st, pointerId);
    if (p == nullptr) return;
    const Pointer held = *p;
    st->erase(std::remove_if(st->begin(), st->end(), [&](const Pointer& q) { return q.id == pointerId; }), st->end());
    GameObject* o = held.element.get();
    if (o == nullptr || !o->activeInHierarchy()) return;
    PointerEventData data{screen, screen - held.position};
    if (held.dragged) {
      Send<IEndDragHandler>(*o, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
      Send<IDropHandler>(*o, [&](IDropHandler& h) { h.OnDrop(data); });
      return;
    }
    // A tap: the pointer came up over the element it went down on.
    if (ElementAt(*s, screen) != o) return;
    // The press itself waits for the frame's button presses, after the per-frame steps.
    if (auto* b = o->GetComponent<Button>()) {
      Ref<Button> button(b);
      s->PostPress([button] {
        if (Button* pressed = button.get()) pressed->OnPointerClick();
      });
    }
  });
}

void PointerEvents::Reset() { state_->clear(); }

PointerEvents::Pointer* PointerEvents::Held(State& state, int32_t id) {
  for (Pointer& p : state) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

void PointerEvents::DeliverMove(State& state, int32_t id, Vec2 screen) {
  Pointer* p = Held(state, id);
  if (p == nullptr || screen == p->position) return;
  const PointerEventData data{screen, screen - p->position};
  const PointerEventData begin{p->position, {0, 0}};
  const bool first = !p->dragged;
  p->position = screen;
  p->dragged = true;
  GameObject* o = p->element.get();
  if (o == nullptr || !o->activeInHierarchy()) return;
  if (first) Send<IBeginDragHandler>(*o, [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
  Send<IDragHandler>(*o, [&](IDragHandler& h) { h.OnDrag(data); });
}

GameObject* PointerEvents::ElementAt(const Scene& scene, Vec2 screen) {
  GameObject* found = nullptr;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->destroyPending()) continue;
    const RectTransform* rect = o->GetComponent<RectTransform>();
    if (rect == nullptr || !TakesPointer(*o)) continue;
    if (RectangleContainsScreenPoint(*rect, screen)) found = o.get();
  }
  return found;
}

}  // namespace rada
