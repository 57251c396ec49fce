/*
 * Turns a button press into calls on components. For each binding, Press parses the argument text
 * into typed values, looks the operation up in the component registry, checks the argument count
 * and kinds, and only then calls it; code listeners run last. Bindings are handled one at a time,
 * so those before a faulty one have already run when its exception escapes.
 */
#include "platform/ui/Button.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <variant>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Log.h"

namespace rada {

RADA_COMPONENT_IMPL(Button)

namespace {

OpArg ToOpArg(const nlohmann::json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // Whole numbers are tested before fractions, so 3 is held as int64_t and 3.0 as double; Fits
  // depends on that difference.
  if (j.is_number_integer()) return j.get<int64_t>();
  if (j.is_number_float()) return j.get<double>();
  if (j.is_string()) return j.get<std::string>();
  throw std::invalid_argument("an argument must be true, false, a number or a text, not " + j.dump());
}

std::vector<OpArg> ParseArgs(std::string_view text) {
  std::vector<OpArg> args;
  // Blank text must return here, because the parser would reject it as invalid JSON.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return args;
  // With exceptions off, malformed text gives a discarded value, reported below as the
  // invalid_argument that Press catches.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_array()) throw std::invalid_argument("arguments are not a JSON array");
  for (const auto& a : j) args.push_back(ToOpArg(a));
  return args;
}

bool Fits(const OpArg& a, const std::string& kind) {
  if (kind == "bool") return std::holds_alternative<bool>(a);
  if (kind == "int") return std::holds_alternative<int64_t>(a);
  // A float parameter also takes a whole number, so [2] fits, while an int parameter refuses
  // [2.0].
  if (kind == "float") return std::holds_alternative<int64_t>(a) || std::holds_alternative<double>(a);
  return std::holds_alternative<std::string>(a);
}

// The operation a binding names, checked against its arguments before anything runs, so that
// a designer's slip reads as such and is not mistaken for a failure of the operation itself.
const ComponentOperation& Resolve(const Component& target, const ButtonBinding& b, const std::vector<OpArg>& args) {
  // The lookup uses the target's runtime type, not Component, so the operations found are those of
  // the concrete type.
  const ComponentType* type = ComponentRegistry::Global().Find(typeid(target));
  const ComponentOperation* op = type != nullptr ? type->FindOperation(b.method) : nullptr;
  if (op == nullptr) throw std::invalid_argument("no such operation");
  if (op->parameterKinds.size() != args.size()) {
    throw std::invalid_argument(fmt::format("expected {} argument(s), got {}", op->parameterKinds.size(), args.size()));
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (!Fits(args[i], op->parameterKinds[i])) {
      throw std::invalid_argument(fmt::format("argument {} must be of kind {}", i + 1, op->parameterKinds[i]));
    }
  }
  return *op;
}

}  // namespace

void Button::Press() {
  // Copied first: a bound operation may change this button's bindings or listeners.
  const std::vector<ButtonBinding> bindings = onClick;
  const std::vector<std::function<void()>> listeners = listeners_;
  const std::string name = gameObject() != nullptr ? gameObject()->name() : std::string();
  for (const ButtonBinding& b : bindings) {
    Component* target = b.target.get();
    if (target == nullptr) {
      if (gameObject() != nullptr) Debug().Warning(fmt::format("Button {}: {} has no target", name, b.method));
      continue;
    }
    const ComponentOperation* op = nullptr;
    std::vector<OpArg> args;
    try {
      args = ParseArgs(b.args);
      op = &Resolve(*target, b, args);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(
          fmt::format("Button {}: {}.{} {}: {}", name, target->TypeName(), b.method, b.args, e.what()));
    }
    // Called outside the try block, so an exception from the operation escapes without the binding
    // prefix; it also ends the loop, and later bindings and all listeners are skipped.
    op->call(*target, args);
  }
  for (const auto& l : listeners) l();
}

void Button::OnPointerClick() {
  if (!isActiveAndEnabled() || !interactable) return;
  Press();
}

}  // namespace rada
