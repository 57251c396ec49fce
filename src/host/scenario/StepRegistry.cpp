#include "host/scenario/ScenarioSteps.h"

namespace rada {

void StepRegistry::Add(std::string name, StepFactory factory) { factories_[std::move(name)] = std::move(factory); }

const StepFactory* StepRegistry::Find(std::string_view name) const {
  auto it = factories_.find(name);
  return it != factories_.end() ? &it->second : nullptr;
}

std::vector<std::string> StepRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, f] : factories_) names.push_back(name);
  return names;
}

StepRegistry& StepRegistry::Global() {
  static StepRegistry registry;
  return registry;
}

void RegisterAllSteps() {
  static bool done = false;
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
