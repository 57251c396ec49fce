/*
 * Looks component types up by registered name or by C++ type and runs their operations by name.
 * Insert fills both maps: the name map owns the record, the type map only points into it.
 * CallOperation goes from a component's dynamic type to its record, then to the named operation
 * and its stored call, so a type must be in the global registry first.
 */
#include "platform/scene/ComponentRegistry.h"

#include <array>

#include "platform/scene/GameObject.h"

namespace rada {

const ComponentOperation* ComponentType::FindOperation(std::string_view op) const {
  auto it = operations.find(op);
  return it != operations.end() ? &it->second : nullptr;
}

ComponentType& ComponentRegistry::Insert(ComponentType t) {
  auto owned = std::make_unique<ComponentType>(std::move(t));
  // Moving the unique_ptr leaves the record at the same address, so this pointer serves the type
  // map and the returned reference.
  ComponentType* raw = owned.get();
  byType_[raw->type] = raw;
  byName_[raw->name] = std::move(owned);
  return *raw;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it != byName_.end() ? it->second.get() : nullptr;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
  // Matches the exact type; a subclass of a registered class needs its own entry.
  auto it = byType_.find(std::type_index(type));
  return it != byType_.end() ? it->second : nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, t] : byName_) names.push_back(name);
  return names;
}

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

std::string ComponentTypeNameOf(const std::type_info& type) {
  if (const ComponentType* t = ComponentRegistry::Global().Find(type)) return t->name;
  return type.name();
}

void CallOperation(Component& c, std::string_view op, const std::vector<OpArg>& args) {
  // typeid on the reference yields the dynamic type, not Component.
  const ComponentType* t = ComponentRegistry::Global().Find(typeid(c));
  const ComponentOperation* o = t != nullptr ? t->FindOperation(op) : nullptr;
  if (o == nullptr) {
    throw std::invalid_argument(std::string(c.TypeName()) + " has no operation " + std::string(op));
  }
  o->call(c, args);
}

namespace detail {
bool TemplateFieldImpl::Accepts(Entity* e) const {
  if (e == nullptr) return true;
  auto* o = dynamic_cast<GameObject*>(e);
  return o != nullptr;
}
}  // namespace detail

std::span<const std::string_view> EnumNames<WrapMode>::Get() {
  // Position equals enum value, so "Loop" stands for 2.
  static constexpr std::array<std::string_view, 5> names = {"Default", "Once", "Loop", "PingPong", "ClampForever"};
  return names;
}

}  // namespace rada
