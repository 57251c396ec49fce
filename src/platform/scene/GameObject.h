#pragma once
// Scene objects: a name, a tag, an active flag, a place in the tree, a transform and
// components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

namespace rada {

class Scene;
class GameObject;

// The pose of an object relative to its parent, and its world pose derived from the chain.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  void SetLocalRotation(Quat q) { localRotation_ = glm::normalize(q); }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vec3 forward() const { return Forward(rotation()); }
  Vec3 up() const { return Up(rotation()); }
  Vec3 right() const { return Right(rotation()); }

  // Turns the forward axis toward a world point, with `up` as the up hint.
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3(0, 1, 0));

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Mat4 localToWorld() const;

  GameObject& gameObject() const { return owner_; }

 private:
  GameObject& owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

class GameObject : public Entity {
 public:
  GameObject(Scene& scene, std::string name, bool isTemplate);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs the enable or disable steps of the components whose effective state changes.
  void SetActive(bool active);

  bool isTemplate() const { return isTemplate_; }
  // Destroy has been asked for; the object goes at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  size_t childCount() const { return children_.size(); }
  // Re-parents; with keepWorldPose the world pose stays, otherwise the local pose does.
  void SetParent(GameObject* parent, bool keepWorldPose = true);
  bool IsDescendantOf(const GameObject* ancestor) const;
  // Depth-first search by name below this object (the object itself first).
  GameObject* FindDescendant(std::string_view name);

  Scene& scene() const { return scene_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  void AttachComponent(std::shared_ptr<Component> c);

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  Component* GetComponentByTypeName(std::string_view typeName) const;

  // Depth first, the object itself first, inactive objects included.
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const GameObject* child : children_) {
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }

  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const GameObject* child : children_) child->GetComponentsInChildren(out);
  }

 private:
  friend class Scene;
  void UpdateActiveInHierarchy(bool parentActive);

  Scene& scene_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  uint64_t sceneOrder_ = 0;  // creation order among the scene's objects, for scene order
  Transform transform_{*this};
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::shared_ptr<Component>> components_;
  uint32_t updatingComponents_ = 0;  // components with a per-frame step of their own
};

template <class T>
T* Component::GetComponent() const {
  return owner_ != nullptr ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace rada
