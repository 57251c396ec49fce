#pragma once
// The base of every component: an enabled flag and up to six steps, run by the scene host.
//
// Every concrete component declares RADA_COMPONENT(Type) in its class body and
// RADA_COMPONENT_IMPL(Type) in its .cpp, lists its fields in a `Fields` template, and is
// registered by its subsystem's Register function so that scene files can name it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace rada {

class GameObject;
class Scene;
class DebugLog;
class Transform;

class SceneCheck;

// Kinds of component that the scene keeps a list of while they are enabled on active objects
// (Scene::Listed), so that a pass over one kind every frame tests no other component.
enum class ListedKind : uint8_t { None = 0, BoxCollider = 1 };
inline constexpr size_t kListedKinds = 2;

class Component : public Entity {
 public:
  ~Component() override = default;

  virtual std::string_view TypeName() const = 0;
  virtual std::shared_ptr<Component> Clone() const = 0;
  virtual void VisitFields(FieldVisitor& v) = 0;

  // Steps. Awake and OnEnable run at scene load (or at once for new instances), Start before
  // the first Update, OnDisable when switched off or deactivated, OnDestroy when removed.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationQuit() {}

  // Run by the scene loader after every designer value and reference is set: it tells `check`
  // every problem it finds (SceneCheck.h), which is a scene error at load rather than a failure
  // somewhere along the tour.
  virtual void CheckSceneData(SceneCheck& /*check*/) const {}

  // The declared start order of a component type: a type that reads what another type sets up
  // in its start step names that type here. When both are due to start in the same frame, the
  // scene host starts this one after every component of the named type, whatever their order
  // in the scene. None: scene order only.
  virtual const std::type_info* StartsAfter() const { return nullptr; }

  // The scene's list this component belongs on while enabled on an active object; None: none.
  virtual ListedKind listedKind() const { return ListedKind::None; }

  // Whether the type has a per-frame step of its own; the scene calls none that has not. Asked
  // once when the component joins its object. True unless the type's own declaration says not.
  virtual bool HasUpdateStep() const { return true; }

  bool enabled() const { return enabled_; }
  // Runs OnEnable / OnDisable at once when the object is active.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Scene& scene() const;
  DebugLog& Debug() const;
  float DeltaTime() const;

  template <class T>
  T* GetComponent() const;

  // Runs the routine at once up to its first wait; the scene resumes it from then on.
  void StartRoutine(Routine r);
  void StopAllRoutines();

 protected:
  Component() = default;
  // Cloning copies designer and run-time fields, never the scene bookkeeping.
  Component(const Component& o) : Entity(o), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class Scene;
  friend class GameObject;

  GameObject* owner_ = nullptr;  // the object that owns this component
  uint32_t indexOnObject_ = 0;   // its place among its object's components, for scene order
  bool enabled_ = true;
  bool updates_ = true;  // HasUpdateStep(), as asked when the component joined its object
  bool awoken_ = false;
  bool started_ = false;
  bool enableRan_ = false;     // OnEnable ran and OnDisable has not yet
  int64_t enabledFrame_ = -1;  // the frame of the last enable; start waits for a later frame
};

}  // namespace rada

#define RADA_COMPONENT(Type)                                 \
 public:                                                     \
  static constexpr std::string_view kTypeName = #Type;       \
  std::string_view TypeName() const override;                \
  std::shared_ptr<::rada::Component> Clone() const override; \
  bool HasUpdateStep() const override;                       \
  void VisitFields(::rada::FieldVisitor& visitor) override;  \
                                                             \
 private:

#define RADA_COMPONENT_IMPL(Type)                                                                                    \
  std::string_view Type::TypeName() const { return kTypeName; }                                                      \
  std::shared_ptr<::rada::Component> Type::Clone() const { return std::make_shared<Type>(*this); }                   \
  /* A type derived from this one without its own declaration may have a step of its own. */                         \
  bool Type::HasUpdateStep() const {                                                                                 \
    return typeid(*this) != typeid(Type) || !std::is_same_v<decltype(&Type::Update), void (::rada::Component::*)()>; \
  }                                                                                                                  \
  void Type::VisitFields(::rada::FieldVisitor& visitor) {                                                            \
    ::rada::FieldSink sink(visitor);                                                                                 \
    Fields(sink);                                                                                                    \
  }
