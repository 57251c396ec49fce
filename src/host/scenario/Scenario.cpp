/*
 * Turns scenario JSON into a list of ready steps before any of them runs. Parse and LoadFile read
 * the text into a shared document and pass it to FromDocument, which builds the steps in file
 * order through the registry's factories. The scenario keeps the document alive, because the
 * overrides point into it. The first mistake throws, so no half-built scenario is returned.
 */
#include "host/scenario/Scenario.h"

#include <fstream>
#include <sstream>

namespace rada {

Scenario Scenario::Parse(std::string_view text, const std::string& fileName, const std::filesystem::path& directory,
                         const StepRegistry& registry) {
  auto doc = std::make_shared<json::Value>(json::Parse(text, fileName));
  return FromDocument(std::move(doc), fileName, directory, registry);
}

Scenario Scenario::LoadFile(const std::filesystem::path& file, const StepRegistry& registry) {
  auto doc = std::make_shared<json::Value>(json::ParseFile(file.string()));
  return FromDocument(std::move(doc), file.string(), file.parent_path(), registry);
}

Scenario Scenario::FromDocument(std::shared_ptr<json::Value> doc, const std::string& fileName,
                                const std::filesystem::path& directory, const StepRegistry& registry) {
  Scenario s;
  s.doc_ = std::move(doc);
  s.fileName_ = fileName;
  s.directory_ = directory;
  const json::Value& root = *s.doc_;
  if (!root.IsObject()) root.Fail("a scenario is an object {\"steps\": [...]}");
  root.ExpectOnlyKeys({"description", "set", "steps"}, "in a scenario");
  if (const json::Value* d = root.Find("description")) s.description_ = d->AsString();
  if (const json::Value* set = root.Find("set")) {
    // Called only for its type check; the pointer kept below is then known to be an array.
    set->AsArray();
    s.overrides_ = set;
  }
  for (const json::Value& step : root.Get("steps").AsArray()) {
    if (!step.IsObject()) step.Fail("a step is an object with one key, the step's name, such as {\"wait\": 1}");
    const auto& members = step.AsObject();
    if (members.size() != 1) {
      step.Fail("a step is an object with exactly one key, the step's name; this one has " +
                std::to_string(members.size()));
    }
    const json::Member& m = members[0];
    const StepFactory* factory = registry.Find(m.key);
    if (factory == nullptr) {
      std::string known;
      for (const std::string& n : registry.Names()) known += (known.empty() ? "" : ", ") + n;
      // Thrown directly, not through Fail, so that the message points at the misspelt key and not
      // at the step around it.
      throw json::InputError(m.keyPosition.Where() + ": unknown step \"" + m.key + "\" (steps: " + known + ")");
    }
    StepSource src{m.key, step, *m.value, s.directory_};
    std::unique_ptr<ScenarioStep> made = (*factory)(src);
    if (!made) step.Fail("the step \"" + m.key + "\" could not be made");
    s.steps_.push_back(ScenarioEntry{m.key, step.position(), std::move(made)});
  }
  return s;
}

}  // namespace rada
