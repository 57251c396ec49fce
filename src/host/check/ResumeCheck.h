#pragma once
// Checks, while a scenario plays, that every save can be resumed: after each write of
// store.json a second copy of the game starts from that file in a fresh scene on a device of
// its own, and must stand at the same station with the same timer counters as the game that
// saved. Any difference is a failure naming the save's time and both values.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rada {

class ScenarioRunner;
class ComponentRegistry;
class Scene;

class ResumeCheck {
 public:
  ResumeCheck(ScenarioRunner& runner, const ComponentRegistry& registry);
  ~ResumeCheck();

  // Called with the copy of store.json before the second game reads it; a test uses it to
  // break the resume on purpose.
  std::function<void(const std::filesystem::path&)> beforeResume;

  int savesChecked() const { return checked_; }
  // "at 74.533 s: ..." per difference.
  const std::vector<std::string>& failures() const { return failures_; }

  struct Saved;

 private:
  void OnStart(Scene& scene);
  void OnFrame();
  void Check(const Saved& saved);

  class Recorder;
  ScenarioRunner& runner_;
  const ComponentRegistry& registry_;
  std::unique_ptr<Recorder> recorder_;
  std::vector<Saved> pending_;
  int checked_ = 0;
  std::vector<std::string> failures_;
};

}  // namespace rada
