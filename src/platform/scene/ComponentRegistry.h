#pragma once
// Component types by name, for scene files and button bindings.
//
//   void RegisterTourComponents(ComponentRegistry& r) {
//     r.Add<Timer>("Timer").Operation<&Timer::Reset>("Reset");
//   }
//
// An operation takes plain arguments (bool, integers, floats, strings); a button binding names
// it as `Type.Operation(args)`.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/scene/Component.h"

namespace rada {

using OpArg = std::variant<bool, int64_t, double, std::string>;

struct ComponentOperation {
  std::vector<std::string> parameterKinds;  // "bool", "int", "float", "string"
  // Throws std::invalid_argument when the arguments do not fit.
  std::function<void(Component&, const std::vector<OpArg>&)> call;
};

struct ComponentType {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::shared_ptr<Component>()> create;
  std::map<std::string, ComponentOperation, std::less<>> operations;

  const ComponentOperation* FindOperation(std::string_view op) const;
};

namespace detail {

template <class A>
std::decay_t<A> ConvertArg(const OpArg& a) {
  using T = std::decay_t<A>;
  if constexpr (std::is_same_v<T, bool>) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    throw std::invalid_argument("expected true or false");
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if (auto* i = std::get_if<int64_t>(&a)) return static_cast<T>(*i);
    throw std::invalid_argument("expected an integer");
  } else if constexpr (std::is_floating_point_v<T>) {
    if (auto* i = std::get_if<int64_t>(&a)) return static_cast<T>(*i);
    if (auto* d = std::get_if<double>(&a)) return static_cast<T>(*d);
    throw std::invalid_argument("expected a number");
  } else {
    static_assert(std::is_same_v<T, std::string>, "operation parameter kind not supported");
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    throw std::invalid_argument("expected a string");
  }
}

template <class A>
std::string KindOf() {
  using T = std::decay_t<A>;
  if constexpr (std::is_same_v<T, bool>) return "bool";
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return "int";
  if constexpr (std::is_floating_point_v<T>) return "float";
  return "string";
}

template <class C, class... Args, size_t... I>
void CallWith(C& c, void (C::*m)(Args...), const std::vector<OpArg>& args, std::index_sequence<I...>) {
  (c.*m)(ConvertArg<Args>(args[I])...);
}

}  // namespace detail

class ComponentRegistry {
 public:
  template <class C>
  class Adder {
   public:
    explicit Adder(ComponentType& t) : t_(t) {}
    // Registers a public operation returning nothing.
    template <auto M>
    Adder& Operation(std::string name) {
      AddOp(std::move(name), M);
      return *this;
    }

   private:
    template <class... Args>
    void AddOp(std::string name, void (C::*m)(Args...)) {
      ComponentOperation op;
      (op.parameterKinds.push_back(detail::KindOf<Args>()), ...);
      op.call = [m](Component& c, const std::vector<OpArg>& args) {
        if (args.size() != sizeof...(Args)) {
          throw std::invalid_argument("expected " + std::to_string(sizeof...(Args)) + " argument(s), got " +
                                      std::to_string(args.size()));
        }
        detail::CallWith(static_cast<C&>(c), m, args, std::index_sequence_for<Args...>{});
      };
      t_.operations[std::move(name)] = std::move(op);
    }
    ComponentType& t_;
  };

  template <class C>
  Adder<C> Add(std::string name) {
    ComponentType t;
    t.name = name;
    t.type = std::type_index(typeid(C));
    t.create = [] { return std::make_shared<C>(); };
    return Adder<C>(Insert(std::move(t)));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(const std::type_info& type) const;
  std::vector<std::string> Names() const;

  // The registry every scene file and binding uses, filled by RegisterAllComponents().
  static ComponentRegistry& Global();

 private:
  ComponentType& Insert(ComponentType t);
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::map<std::type_index, ComponentType*> byType_;
};

// Calls the operation `op` with `args` on component `c`; throws std::invalid_argument when
// the type has no such operation or the arguments do not fit.
void CallOperation(Component& c, std::string_view op, const std::vector<OpArg>& args);

}  // namespace rada
