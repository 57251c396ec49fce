/*
 * Keeps the factories of scenario steps by name and joins the forms of one step into a single
 * factory. Add and AddForm change an entry and then call Compose, which rebuilds the combined
 * factory that Find hands out.
 */
#include "loader/Json.h"
#include "host/scenario/ScenarioSteps.h"

namespace rada {

void StepRegistry::Add(std::string name, StepFactory factory) {
  Entry& e = entries_[name];
  e.general = std::move(factory);
  Compose(name, e);
}

void StepRegistry::AddForm(std::string name, std::string key, StepFactory factory) {
  Entry& e = entries_[name];
  // Forms are appended, not replaced: if a key is registered twice, the earlier factory is the one
  // chosen.
  e.forms.emplace_back(std::move(key), std::move(factory));
  Compose(name, e);
}

void StepRegistry::Compose(const std::string& name, Entry& entry) {
  // The lambda holds copies of the factories, so an entry changed without a new Compose would go
  // on using the old ones.
  entry.make = [name, general = entry.general, forms = entry.forms](const StepSource& src) {
    const json::Value& a = src.argument;
    if (a.IsObject()) {
      for (const auto& [key, factory] : forms) {
        // An object holding the keys of two forms gets the one registered first.
        if (a.Find(key) != nullptr) return factory(src);
      }
    }
    if (general) return general(src);
    std::string keys;
    for (const auto& [key, factory] : forms) keys += (keys.empty() ? "" : " or ") + json::Quote(key);
    a.Fail("step " + json::Quote(name) + " expects an object with " + keys);
  };
}

const StepFactory* StepRegistry::Find(std::string_view name) const {
  auto it = entries_.find(name);
  // Points into a map node, so it stays valid while more steps are added.
  return it != entries_.end() ? &it->second.make : nullptr;
}

std::vector<std::string> StepRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, e] : entries_) names.push_back(name);
  return names;
}

StepRegistry& StepRegistry::Global() {
  static StepRegistry registry;
  return registry;
}

void RegisterAllSteps() {
  static bool done = false;
  // A second pass would append every form again.
  if (done) return;
  done = true;
  StepRegistry& r = StepRegistry::Global();
  RegisterCoreSteps(r);
  RegisterNavigationSteps(r);
  RegisterArSteps(r);
  RegisterPuzzleSteps(r);
  RegisterActivitySteps(r);
}

}  // namespace rada
