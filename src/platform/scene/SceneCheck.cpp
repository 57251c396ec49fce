/*
 * Collects what a component's scene check reports as a list of entries, whose two flags tell
 * problems, warnings and notes apart. CheckComponent lends a fresh collector to the component and
 * returns what it gathered.
 */
#include "platform/scene/SceneCheck.h"

namespace rada {

void SceneCheck::Problem(std::string field, std::string message) {
  problems_.push_back(SceneDataProblem{std::move(field), std::move(message), false});
}

void SceneCheck::Warning(std::string field, std::string message) {
  problems_.push_back(SceneDataProblem{std::move(field), std::move(message), true});
}

void SceneCheck::Note(std::string field, std::string message) {
  problems_.push_back(SceneDataProblem{std::move(field), std::move(message), true, true});
}

void SceneCheck::Missing(std::string_view type, std::string_view why) {
  std::string message = "needs a component \"" + std::string(type) + "\" on the same object";
  if (!why.empty()) message += " (" + std::string(why) + ")";
  Problem("", std::move(message));
}

std::vector<SceneDataProblem> CheckComponent(const Component& component) {
  SceneCheck check(component);
  component.CheckSceneData(check);
  // The list is returned by value, so it is copied out before the local collector is destroyed.
  return check.problems();
}

}  // namespace rada
