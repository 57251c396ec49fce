#pragma once
// A scenario file (docs/scenario-format.md), parsed into its steps before anything runs.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "loader/Json.h"
#include "host/scenario/ScenarioSteps.h"

namespace rada {

struct ScenarioEntry {
  std::string name;         // the step's name, "wait"
  json::Position position;  // where the step stands in the file
  std::unique_ptr<ScenarioStep> step;
};

class Scenario {
 public:
  // Throws json::InputError naming file, line and column for anything that is not a known
  // step with usable arguments.
  static Scenario Parse(std::string_view text, const std::string& fileName, const std::filesystem::path& directory,
                        const StepRegistry& registry = StepRegistry::Global());
  static Scenario LoadFile(const std::filesystem::path& file, const StepRegistry& registry = StepRegistry::Global());

  std::vector<ScenarioEntry>& steps() { return steps_; }
  const std::string& description() const { return description_; }
  const std::filesystem::path& directory() const { return directory_; }
  const std::string& fileName() const { return fileName_; }
  // The scene-data changes applied at every start (the "set" array), or null.
  const json::Value* overrides() const { return overrides_; }
  // The file as read, for tools that check what its steps name.
  const json::Value& document() const { return *doc_; }

 private:
  static Scenario FromDocument(std::shared_ptr<json::Value> doc, const std::string& fileName,
                               const std::filesystem::path& directory, const StepRegistry& registry);

  std::shared_ptr<json::Value> doc_;  // steps and overrides may point into it
  std::vector<ScenarioEntry> steps_;
  std::string description_;
  std::string fileName_;
  std::filesystem::path directory_;
  const json::Value* overrides_ = nullptr;
};

}  // namespace rada
