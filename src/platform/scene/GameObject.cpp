/*
 * Implements the object tree, the poses derived from it and the active state that flows down it.
 * World poses are not cached: each query climbs the parent links, so a moved parent shows at once
 * in its children. SetActive and SetParent recompute the effective active flag for the whole
 * subtree, then tell the scene if this object's own flag flipped. AttachComponent starts a new
 * component at once only on an object that is live and active.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace rada {

// ---- Transform ----

Mat4 Transform::localToWorld() const {
  Mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the rotation's columns equals rotation times scale, so a point is scaled, then
  // rotated, then moved.
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1);
  const GameObject* p = owner_.parent();
  return p != nullptr ? p->transform().localToWorld() * local : local;
}

Vec3 Transform::position() const {
  const GameObject* p = owner_.parent();
  if (p == nullptr) return localPosition_;
  return Vec3(p->transform().localToWorld() * Vec4(localPosition_, 1));
}

Quat Transform::rotation() const {
  const GameObject* p = owner_.parent();
  if (p == nullptr) return localRotation_;
  return glm::normalize(p->transform().rotation() * localRotation_);
}

Vec3 Transform::lossyScale() const {
  const GameObject* p = owner_.parent();
  if (p == nullptr) return localScale_;
  // A per-axis product that ignores rotation: parent (2,1,1) and local (3,1,1) give (6,1,1).
  return p->transform().lossyScale() * localScale_;
}

void Transform::SetPosition(Vec3 world) {
  const GameObject* p = owner_.parent();
  if (p == nullptr) {
    localPosition_ = world;
    return;
  }
  // The inverse exists only while no ancestor has a zero scale on an axis.
  localPosition_ = Vec3(glm::inverse(p->transform().localToWorld()) * Vec4(world, 1));
}

void Transform::SetRotation(Quat world) {
  const GameObject* p = owner_.parent();
  if (p == nullptr) {
    localRotation_ = glm::normalize(world);
    return;
  }
  localRotation_ = glm::normalize(glm::inverse(p->transform().rotation()) * world);
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
  const Vec3 dir = worldPoint - position();
  // Within about 1e-6 units there is no usable direction, so the rotation stays as it was.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, up));
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1)); }

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : scene_(scene), name_(std::move(name)), isTemplate_(isTemplate) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Templates and destroyed objects just record the flag and notify nobody.
  if (isTemplate_ || destroyed_) return;
  const bool parentActive = parent_ == nullptr || parent_->activeInHierarchy_;
  const bool was = activeInHierarchy_;
  UpdateActiveInHierarchy(parentActive);
  // Under an inactive parent, switching on changes activeSelf_ alone, and nothing is reported.
  if (was != activeInHierarchy_) scene_.OnActiveChanged(*this, activeInHierarchy_);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = !isTemplate_ && parentActive && activeSelf_;
  for (GameObject* child : children_) child->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  if (parent != nullptr && parent->IsDescendantOf(this)) return;  // would make a cycle
  // Read the world pose before relinking, because these getters go through parent_.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  const Vec3 scale = transform_.lossyScale();
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (keepWorldPose) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    // World scale 6 under a parent scale of 2 becomes local 3; an axis where the parent is 0 takes
    // the world value undivided.
    const Vec3 ps = parent_ != nullptr ? parent_->transform().lossyScale() : Vec3(1);
    transform_.SetLocalScale(Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                  ps.z != 0 ? scale.z / ps.z : scale.z));
  }
  if (isTemplate_ || destroyed_) return;
  const bool was = activeInHierarchy_;
  UpdateActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
  if (was != activeInHierarchy_) scene_.OnActiveChanged(*this, activeInHierarchy_);
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (const GameObject* p = this; p != nullptr; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

GameObject* GameObject::FindDescendant(std::string_view name) {
  if (name_ == name) return this;
  for (GameObject* child : children_) {
    if (GameObject* found = child->FindDescendant(name)) return found;
  }
  return nullptr;
}

void GameObject::AttachComponent(std::shared_ptr<Component> c) {
  c->owner_ = this;
  c->indexOnObject_ = static_cast<uint32_t>(components_.size());
  c->updates_ = c->HasUpdateStep();
  // The post-increment marks the scene's list stale only when the count goes from 0 to 1.
  if (c->updates_ && updatingComponents_++ == 0) scene_.updatingStale_ = true;
  Component& ref = *c;
  components_.push_back(std::move(c));
  // During loading, or on an inactive object, the component is stored without being awoken here.
  if (isTemplate_ || destroyed_ || scene_.loading() || !activeInHierarchy_) return;
  // Set before Awake, so code reached from it already sees the flag.
  ref.awoken_ = true;
  scene_.Guard([&] { ref.Awake(); });
  // Checked after Awake, so a change to enabled_ made there counts.
  if (ref.enabled_) scene_.RunEnable(ref);
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  // With several matches, the one attached first wins.
  for (const auto& c : components_) {
    if (c->TypeName() == typeName) return c.get();
  }
  return nullptr;
}

}  // namespace rada
