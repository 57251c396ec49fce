#pragma once
// Weak references to scene objects and components.
//
// Everything the scene owns (objects, components) derives from Entity and is held by a
// shared_ptr inside the scene. A Ref never keeps its target alive: once the scene has removed
// the target at the end of a frame, the Ref reads as none and compares equal to nullptr.
//
// Refs are read every frame by many components, so a Ref keeps its target's address beside the
// weak pointer and only asks the weak pointer whether the target still lives (one load, no count
// taken, unlike lock()): the address is handed out only while it does.

#include <cstddef>
#include <memory>

namespace rada {

class Entity : public std::enable_shared_from_this<Entity> {
 public:
  Entity() = default;
  Entity(const Entity&) : std::enable_shared_from_this<Entity>() {}
  Entity& operator=(const Entity&) { return *this; }
  virtual ~Entity() = default;
};

// The untyped part of a reference; the field visitors work on this.
class RefBase {
 public:
  Entity* entity() const { return target_.expired() ? nullptr : address_; }
  bool IsSet() const { return !target_.expired(); }
  void Reset() {
    target_.reset();
    address_ = nullptr;
  }
  void AssignEntity(Entity* e) {
    if (e == nullptr) {
      Reset();
      return;
    }
    // An entity the scene does not own (no shared_ptr holds it) gives an empty weak pointer,
    // and the reference reads as none, as it would once the scene had let go of it.
    target_ = e->weak_from_this();
    address_ = e;
  }

 protected:
  std::weak_ptr<Entity> target_;
  Entity* address_ = nullptr;  // read only while target_ has not expired
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}          // NOLINT: reads naturally as `Ref<T> r = nullptr`
  Ref(T* p) { AssignEntity(p); }  // NOLINT: implicit from a live pointer

  T* get() const { return static_cast<T*>(entity()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
};

}  // namespace rada
