#include "platform/scene/Scene.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace rada {

namespace {

// Points references inside a cloned tree at the clones.
class RemapVisitor final : public FieldVisitor {
 public:
  explicit RemapVisitor(const std::unordered_map<Entity*, Entity*>& map) : map_(map) {}
  void VisitRef(FieldInfo, RefField& r) override {
    Entity* target = r.Get();
    if (target == nullptr) return;
    auto it = map_.find(target);
    if (it != map_.end() && r.Accepts(it->second)) r.Set(it->second);
  }

 private:
  const std::unordered_map<Entity*, Entity*>& map_;
};

template <class F>
void ForSubtree(GameObject& root, F&& f) {
  f(root);
  // Children may change while f runs; walk a copy.
  std::vector<GameObject*> kids = root.children();
  for (GameObject* c : kids) ForSubtree(*c, f);
}

}  // namespace

Scene::Scene() {
  log_.SetClock(&time_);
  trace_.SetClock(&time_);
}

Scene::~Scene() {
  for (auto& slot : routines_) {
    if (slot.handle) slot.handle.destroy();
  }
  routines_.clear();
  log_.SetClock(nullptr);
  trace_.SetClock(nullptr);
}

void Scene::AddObject(std::shared_ptr<GameObject> object) {
  object->sceneOrder_ = objectsMade_++;
  objects_.push_back(std::move(object));
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_shared<GameObject>(*this, std::move(name), false);
  GameObject* raw = obj.get();
  AddObject(std::move(obj));
  raw->activeInHierarchy_ = true;
  if (parent != nullptr) raw->SetParent(parent, false);
  return raw;
}

GameObject* Scene::CreateTemplate(std::string name, GameObject* parent) {
  auto obj = std::make_shared<GameObject>(*this, std::move(name), true);
  GameObject* raw = obj.get();
  templates_.push_back(std::move(obj));
  if (parent != nullptr) raw->SetParent(parent, false);
  return raw;
}

void Scene::FinishLoading() {
  if (!loading_) return;
  loading_ = false;
  for (auto& o : objects_) {
    if (o->parent_ == nullptr) o->UpdateActiveInHierarchy(true);
  }
  // Awake and enable may create objects; those run their own steps as they are made.
  const size_t n = objects_.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* o = objects_[i].get();
    if (!o->activeInHierarchy_ || o->destroyed_) continue;
    for (size_t j = 0; j < o->components_.size(); ++j) {
      Component& c = *o->components_[j];
      if (!c.awoken_) {
        c.awoken_ = true;
        Guard([&] { c.Awake(); });
      }
      if (c.enabled_ && o->activeInHierarchy_) RunEnable(c);
    }
  }
}

bool Scene::SceneOrderBefore(const Component* a, const Component* b) {
  if (a->owner_ != b->owner_) return a->owner_->sceneOrder_ < b->owner_->sceneOrder_;
  return a->indexOnObject_ < b->indexOnObject_;
}

void Scene::InsertInSceneOrder(std::vector<Component*>& list, Component& c) {
  list.insert(std::upper_bound(list.begin(), list.end(), &c, SceneOrderBefore), &c);
}

void Scene::EraseInSceneOrder(std::vector<Component*>& list, Component& c) {
  auto it = std::lower_bound(list.begin(), list.end(), &c, SceneOrderBefore);
  if (it == list.end() || *it != &c) it = std::find(list.begin(), list.end(), &c);
  if (it != list.end()) list.erase(it);
}

void Scene::RunEnable(Component& c) {
  if (c.enableRan_) return;
  c.enableRan_ = true;
  c.enabledFrame_ = frame_;
  if (!c.started_) InsertInSceneOrder(waitingToStart_, c);
  if (const ListedKind kind = c.listedKind(); kind != ListedKind::None)
    InsertInSceneOrder(listed_[static_cast<size_t>(kind)], c);
  Guard([&] { c.OnEnable(); });
}

void Scene::RunDisable(Component& c) {
  if (!c.enableRan_) return;
  c.enableRan_ = false;
  if (!c.started_) EraseInSceneOrder(waitingToStart_, c);
  if (const ListedKind kind = c.listedKind(); kind != ListedKind::None)
    EraseInSceneOrder(listed_[static_cast<size_t>(kind)], c);
  Guard([&] { c.OnDisable(); });
}

void Scene::RunAwakeAndEnable(GameObject& root) {
  ForSubtree(root, [&](GameObject& o) {
    if (!o.activeInHierarchy_) return;
    for (size_t j = 0; j < o.components_.size(); ++j) {
      Component& c = *o.components_[j];
      if (!c.awoken_) {
        c.awoken_ = true;
        Guard([&] { c.Awake(); });
      }
      if (c.enabled_ && o.activeInHierarchy_) RunEnable(c);
    }
  });
}

void Scene::OnActiveChanged(GameObject& root, bool nowActive) {
  if (loading_) return;
  if (nowActive) {
    RunAwakeAndEnable(root);
    return;
  }
  ForSubtree(root, [&](GameObject& o) {
    for (size_t j = 0; j < o.components_.size(); ++j) RunDisable(*o.components_[j]);
  });
  KillRoutinesOfInactive();
}

void Scene::KillRoutinesOfInactive() {
  for (auto& slot : routines_) {
    if (slot.dead) continue;
    if (slot.ownerAlive.expired() || !slot.owner->gameObject()->activeInHierarchy()) {
      slot.dead = true;
      routinesDirty_ = true;
    }
  }
}

void Scene::Tick(float dt) {
  if (quit_) return;
  if (loading_) FinishLoading();
  inFrame_ = true;
  ++frame_;
  deltaTime_ = dt;
  time_ += dt;

  // 1. Events queued since the last frame, in arrival order.
  delivering_.swap(events_);
  for (auto& e : delivering_) Guard(e);
  delivering_.clear();

  // 2. Start steps, in scene order, of the components waiting to start, each as it stands when
  // its turn comes. Those enabled during this frame (objects made now among them) start next
  // frame. A component whose type starts after another waits while one of that type is due.
  // Nothing is freed before step 7, so the copy's pointers hold for the step.
  starting_.assign(waitingToStart_.begin(), waitingToStart_.end());
  for (Component* waiting : starting_) {
    Component& c = *waiting;
    if (!DueToStart(c)) continue;
    if (const std::type_info* after = c.StartsAfter(); after != nullptr && AnyDueToStart(*after, c)) {
      startLater_.push_back(&c);
      continue;
    }
    RunStart(c);
  }
  starting_.clear();
  // Those that waited, in scene order, each once what it waits for has started (or is no
  // longer due: switched off meanwhile).
  for (bool progress = true; progress && !startLater_.empty();) {
    progress = false;
    for (size_t k = 0; k < startLater_.size(); ++k) {
      Component& c = *startLater_[k];
      if (DueToStart(c) && AnyDueToStart(*c.StartsAfter(), c)) continue;
      startLater_.erase(startLater_.begin() + static_cast<std::ptrdiff_t>(k));
      if (DueToStart(c)) RunStart(c);
      progress = true;
      break;
    }
  }
  // A cycle of declarations: scene order decides among the rest.
  for (Component* c : std::exchange(startLater_, {})) {
    if (DueToStart(*c)) RunStart(*c);
  }

  // 3. Per-frame steps, with the flags read at the moment of each call. Components without a
  // step of their own have nothing to run, and most objects have none. Components that joined
  // during this frame have not started, so an object they add to the list has nothing to run yet.
  if (updatingStale_) {
    updatingStale_ = false;
    updating_.clear();
    for (const auto& object : objects_) {
      GameObject* o = object.get();
      if (o->updatingComponents_ > 0 && !o->destroyed_) updating_.push_back(o);
    }
  }
  const size_t updatingCount = updating_.size();
  for (size_t i = 0; i < updatingCount; ++i) {
    GameObject* o = updating_[i];
    for (size_t j = 0; j < o->components_.size(); ++j) {
      if (!o->activeInHierarchy_) break;
      Component& c = *o->components_[j];
      if (!c.updates_ || !c.started_ || !c.enabled_) continue;
      try {
        c.Update();
      } catch (...) {
        LogException(std::current_exception());
      }
    }
  }

  // 3b. Button presses, after the per-frame steps: a per-frame step that shows a control every
  // frame cannot undo, before this frame is rendered, what a press hid.
  delivering_.swap(presses_);
  for (auto& e : delivering_) Guard(e);
  delivering_.clear();

  // 4. Routines waiting one frame or some seconds.
  ResumeRoutines(WaitKind::NextFrame);

  // 5. Rendering.
  if (renderHook_) Guard(renderHook_);

  // 6. Routines waiting for the end of the frame.
  ResumeRoutines(WaitKind::EndOfFrame);

  // 7. Destroyed objects go.
  RemoveDestroyed();
  inFrame_ = false;
  if (quitRequested_) Quit();
}

bool Scene::endOfFrameWaiting() const {
  for (const RoutineSlot& slot : routines_) {
    if (!slot.dead && slot.wait == WaitKind::EndOfFrame && !slot.ownerAlive.expired()) return true;
  }
  return false;
}

bool Scene::DueToStart(const Component& c) const {
  const GameObject* o = c.owner_;
  return !c.started_ && c.enabled_ && c.enabledFrame_ < frame_ && o != nullptr && o->activeInHierarchy_ &&
         !o->destroyed_;
}

bool Scene::AnyDueToStart(const std::type_info& type, const Component& c) const {
  for (const Component* other : waitingToStart_) {
    if (other != &c && DueToStart(*other) && typeid(*other) == type) return true;
  }
  return false;
}

void Scene::RunStart(Component& c) {
  c.started_ = true;
  EraseInSceneOrder(waitingToStart_, c);
  Guard([&] { c.Start(); });
}

void Scene::StartRoutine(Component& owner, Routine r) {
  Routine::Handle h = r.Release();
  if (!h) return;
  routines_.push_back(RoutineSlot{h, &owner, owner.weak_from_this(), WaitKind::None, 0, frame_, false, false});
  Resume(routines_.size() - 1);
}

void Scene::StopRoutines(const Component& owner) {
  for (auto& slot : routines_) {
    if (slot.owner == &owner && !slot.dead) {
      slot.dead = true;
      routinesDirty_ = true;
    }
  }
}

void Scene::Resume(size_t index) {
  {
    RoutineSlot& slot = routines_[index];
    if (slot.dead) return;
    if (slot.ownerAlive.expired() || !slot.owner->gameObject()->activeInHierarchy()) {
      slot.dead = true;
      routinesDirty_ = true;
      return;
    }
    slot.running = true;
    slot.handle.promise().wait = WaitKind::None;
  }
  Routine::Handle h = routines_[index].handle;
  h.resume();
  // The slot vector may have grown while the routine ran.
  RoutineSlot& slot = routines_[index];
  slot.running = false;
  auto& promise = h.promise();
  if (promise.error) {
    std::exception_ptr e = std::exchange(promise.error, nullptr);
    LogException(e);
    slot.dead = true;
  }
  if (h.done()) slot.dead = true;
  if (slot.dead) {
    routinesDirty_ = true;
    return;
  }
  slot.wait = promise.wait;
  slot.frame = frame_;
  if (slot.wait == WaitKind::Seconds) slot.resumeAt = time_ + promise.seconds;
}

void Scene::ResumeRoutines(WaitKind kind) {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    const RoutineSlot& slot = routines_[i];
    if (slot.dead || slot.running) continue;
    bool due = false;
    if (kind == WaitKind::EndOfFrame) {
      due = slot.wait == WaitKind::EndOfFrame;
    } else if (slot.frame < frame_) {
      // A small tolerance keeps 30 steps of 1/30 s from missing a 1 s wait by rounding.
      due = slot.wait == WaitKind::NextFrame || (slot.wait == WaitKind::Seconds && time_ + 1e-6 >= slot.resumeAt);
    }
    if (due) Resume(i);
  }
  RemoveDeadRoutines();
}

void Scene::RemoveDeadRoutines() {
  if (!routinesDirty_) return;
  routinesDirty_ = false;
  std::erase_if(routines_, [](RoutineSlot& s) {
    if (!s.dead || s.running) return false;
    s.handle.destroy();
    return true;
  });
}

void Scene::LogException(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    log_.Error(ex.what());
  } catch (...) {
    log_.Error("unknown exception");
  }
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
  std::unordered_map<Entity*, Entity*> map;
  std::vector<Component*> made;

  // Objects are created without running steps; the whole tree runs once it is complete.
  auto cloneTree = [&](auto& self, const GameObject& src, GameObject* dstParent) -> GameObject* {
    auto obj = std::make_shared<GameObject>(*this, src.name_, false);
    GameObject* dst = obj.get();
    AddObject(std::move(obj));
    dst->tag_ = src.tag_;
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_.SetLocalPosition(src.transform_.localPosition());
    dst->transform_.SetLocalRotation(src.transform_.localRotation());
    dst->transform_.SetLocalScale(src.transform_.localScale());
    if (dstParent != nullptr) {
      dst->parent_ = dstParent;
      dstParent->children_.push_back(dst);
    }
    map[const_cast<GameObject*>(&src)] = dst;
    for (const auto& c : src.components_) {
      std::shared_ptr<Component> copy = c->Clone();
      copy->owner_ = dst;
      copy->indexOnObject_ = static_cast<uint32_t>(dst->components_.size());
      copy->updates_ = c->updates_;
      if (copy->updates_ && dst->updatingComponents_++ == 0) updatingStale_ = true;
      map[c.get()] = copy.get();
      made.push_back(copy.get());
      dst->components_.push_back(std::move(copy));
    }
    for (const GameObject* child : src.children_) self(self, *child, dst);
    return dst;
  };
  GameObject* root = cloneTree(cloneTree, original, nullptr);

  RemapVisitor remap(map);
  for (Component* c : made) c->VisitFields(remap);

  if (parent != nullptr) {
    root->parent_ = parent;
    parent->children_.push_back(root);
  }
  root->UpdateActiveInHierarchy(parent == nullptr || parent->activeInHierarchy_);
  if (!loading_) RunAwakeAndEnable(*root);
  return root;
}

void Scene::Destroy(GameObject* object) {
  if (object == nullptr || object->destroyPending_ || object->destroyed_ || object->isTemplate_) return;
  object->destroyPending_ = true;
  pendingDestroy_.push_back(object);
}

void Scene::DestroyNow(GameObject& object) {
  if (object.destroyed_) return;
  if (object.parent_ != nullptr) {
    std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
  }
  ForSubtree(object, [&](GameObject& o) {
    for (size_t j = 0; j < o.components_.size(); ++j) {
      Component& c = *o.components_[j];
      RunDisable(c);
      if (c.awoken_) Guard([&] { c.OnDestroy(); });
    }
    o.destroyed_ = true;
    o.activeInHierarchy_ = false;
  });
  ForSubtree(object, [&](GameObject& o) { o.children_.clear(); });
  for (auto& slot : routines_) {
    if (!slot.dead && (slot.ownerAlive.expired() || slot.owner->gameObject()->destroyed_)) {
      slot.dead = true;
      routinesDirty_ = true;
    }
  }
}

void Scene::RemoveDestroyed() {
  if (pendingDestroy_.empty()) return;
  // OnDestroy steps may destroy more objects; keep going until nothing is pending.
  while (!pendingDestroy_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(pendingDestroy_);
    for (GameObject* o : batch) DestroyNow(*o);
  }
  std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
  updatingStale_ = true;
  RemoveDeadRoutines();
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (o->activeInHierarchy_ && !o->destroyed_ && o->tag_ == tag) return o.get();
  }
  return nullptr;
}

GameObject* Scene::FindByName(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroyed_ && o->name_ == name) return o.get();
  }
  return nullptr;
}

GameObject* Scene::FindTemplate(std::string_view name) const {
  for (const auto& o : templates_) {
    if (o->parent_ == nullptr && o->name_ == name) return o.get();
  }
  return nullptr;
}

void Scene::PostEvent(InlineFunction event) { events_.push_back(std::move(event)); }

void Scene::PostPress(InlineFunction press) { presses_.push_back(std::move(press)); }

void Scene::PostFocus(bool hasFocus) {
  PostEvent([this, hasFocus] {
    const size_t n = objects_.size();
    for (size_t i = 0; i < n && i < objects_.size(); ++i) {
      GameObject* o = objects_[i].get();
      for (size_t j = 0; j < o->components_.size(); ++j) {
        Component& c = *o->components_[j];
        if (o->activeInHierarchy_ && c.enabled_) Guard([&] { c.OnApplicationFocus(hasFocus); });
      }
    }
  });
}

void Scene::Quit() {
  if (quit_) return;
  // Asked for from inside a frame: the frame finishes first, since its loops still walk the
  // objects that the teardown removes.
  if (inFrame_) {
    quitRequested_ = true;
    return;
  }
  if (loading_) FinishLoading();
  const size_t n = objects_.size();
  for (size_t i = 0; i < n && i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    for (size_t j = 0; j < o->components_.size(); ++j) {
      Component& c = *o->components_[j];
      if (o->activeInHierarchy_ && c.enabled_) Guard([&] { c.OnApplicationQuit(); });
    }
  }
  quit_ = true;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (o->parent_ == nullptr && !o->destroyed_) DestroyNow(*o);
  }
  objects_.clear();
  updating_.clear();
  updatingStale_ = true;
  pendingDestroy_.clear();
  waitingToStart_.clear();
  for (auto& list : listed_) list.clear();
  for (auto& slot : routines_) {
    if (slot.handle && !slot.running) slot.handle.destroy();
    slot.handle = {};
  }
  routines_.clear();
}

}  // namespace rada
