#pragma once
// What a component's scene check finds once every designer value and reference of the scene is
// set: problems (the tour cannot run as written), warnings (it runs, likely not as meant) and
// notes (it runs as written, in a way worth saying).
// A component lists all it finds, so a designer sees every fault of a scene in one run.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rada {

struct SceneDataProblem {
  // The field path that is wrong ("_durations", "_locationMap[2].location.coordinates[0]");
  // empty when the fault lies beside the component, on its object.
  std::string field;
  std::string message;
  bool warning = false;
  // A note says what the scene does that a reader might not expect (a role field that
  // overrides a station's built-in role); it is a warning to every caller that counts errors.
  bool note = false;

  bool operator==(const SceneDataProblem&) const = default;
};

class SceneCheck {
 public:
  explicit SceneCheck(const Component& component) : component_(component) {}

  void Problem(std::string field, std::string message);
  void Warning(std::string field, std::string message);
  void Note(std::string field, std::string message);

  // The checked component needs one of type T beside it on its object; `why`, when given, says
  // what for ("the game waits for the player to walk in"). True when it is there.
  template <class T>
  bool NeedsBeside(std::string_view why = {}) {
    if (component_.gameObject() != nullptr && component_.gameObject()->template GetComponent<T>() != nullptr) {
      return true;
    }
    Missing(T::kTypeName, why);
    return false;
  }

  const std::vector<SceneDataProblem>& problems() const { return problems_; }

 private:
  void Missing(std::string_view type, std::string_view why);

  const Component& component_;
  std::vector<SceneDataProblem> problems_;
};

// Everything the component's own check finds.
std::vector<SceneDataProblem> CheckComponent(const Component& component);

}  // namespace rada
