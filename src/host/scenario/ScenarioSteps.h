#pragma once
// Scenario steps: the registry of step names and what a running step can reach.
//
// A scenario is a list of steps run in order. Each step in the file is an object with one key,
// the step's name, whose value is the step's argument:
//
//   {"wait": 2.5}
//   {"until": {"log": "Navigate to next destination", "timeout": 10}}
//   {"gps": {"lat": 58.1, "lon": 26.4}}
//
// Adding a step is one file: a class deriving from ScenarioStep, and a factory registered in
// that file's Register...Steps function:
//
//   void RegisterNavigationSteps(StepRegistry& r) {
//     r.Add("gps", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
//       const json::Value& a = src.argument;
//       a.ExpectOnlyKeys({"lat", "lon"}, "in step \"gps\"");
//       return std::make_unique<GpsStep>(a.Get("lat").AsFloat(), a.Get("lon").AsFloat());
//     });
//   }
//
// Factories read their argument with the typed reads of json::Value, which throw InputError
// with FILE:LINE:COL on a bad value; the whole scenario is parsed before anything runs.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "loader/Json.h"

namespace rada {

class Scene;
class Device;

// What a running step sees of the run.
class Session {
 public:
  virtual ~Session() = default;

  // The application's scene. After a `quit` it is the scene that quit (quit() is true, it has
  // no objects, its log is still there to read) until the next `start`.
  virtual Scene& scene() = 0;
  // The application runs: it has started and not quit since.
  virtual bool running() const = 0;
  // The simulated phone and its world; it lives for the whole run, across quit and start.
  virtual Device& device() = 0;
  // The scenario file's folder; relative paths in step arguments are read from here.
  virtual const std::filesystem::path& directory() const = 0;
  // The application's persistent data folder.
  virtual const std::filesystem::path& dataDirectory() const = 0;
  // Simulated seconds since the run began; keeps counting across quit and start.
  virtual double time() const = 0;
  // Seconds of simulated time per frame.
  virtual float frameTime() const = 0;
  // Ends the run as failed (exit code 1). The runner names the step and its place in the file
  // before the message, so say only what was expected and what was seen.
  virtual void Fail(std::string message) = 0;

  // The application quits: the quit event, then the scene is torn down.
  virtual void QuitApplication() = 0;
  // The application starts again with the same data folder: a fresh load of the scene, with
  // the scenario's scene-data changes and then `overrides` (an array, or null) applied.
  virtual void StartApplication(const json::Value* overrides) = 0;

  // How far the scenario has read the running application's debug log: `until` steps look
  // for lines from here on and move it past the line they found. Counted in lines written
  // since the start (DebugLog::dropped() plus the index in lines()); back to 0 at a start.
  virtual size_t logMark() const = 0;
  virtual void SetLogMark(size_t index) = 0;
};

// One step of a scenario while it runs.
class ScenarioStep {
 public:
  virtual ~ScenarioStep() = default;
  // Called before each frame while the step runs. True when the step is done: the next step
  // then runs before the same frame. False lets one frame pass and calls again.
  // A step that fails calls Session::Fail and returns true.
  virtual bool Tick(Session& session) = 0;
  // A step that prepares the data folder for the application (writes its save): those at the
  // start of a scenario run before the application first starts.
  virtual bool BeforeStart() const { return false; }
};

// What a step factory is given: the step's object in the file and its argument.
struct StepSource {
  std::string_view name;                   // the step's name, "wait"
  const json::Value& step;                 // {"wait": 2.5}
  const json::Value& argument;             // 2.5
  const std::filesystem::path& directory;  // the scenario file's folder
};

using StepFactory = std::function<std::unique_ptr<ScenarioStep>(const StepSource&)>;

// A step may have several forms, each made by a factory of its own: `drag` of a puzzle piece
// ({"drag": {"piece": ...}}) beside `drag` of a finger ({"drag": {"from": ...}}). The registry
// picks the form by the key the step's object holds, whatever the order of registration.
class StepRegistry {
 public:
  // The step's general form, for an argument that names none of its forms' keys. A second
  // registration of a name replaces the first.
  void Add(std::string name, StepFactory factory);
  // The form of step `name` whose argument is an object holding `key`.
  void AddForm(std::string name, std::string key, StepFactory factory);
  // The factory that makes step `name` in whichever form its argument takes; null for an
  // unknown name.
  const StepFactory* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

  // The registry scenario files use, filled by RegisterAllSteps().
  static StepRegistry& Global();

 private:
  struct Entry {
    StepFactory general;
    std::vector<std::pair<std::string, StepFactory>> forms;  // key, factory
    StepFactory make;                                        // picks the form
  };
  static void Compose(const std::string& name, Entry& entry);
  std::map<std::string, Entry, std::less<>> entries_;
};

// Each file of steps registers its own. Safe to call RegisterAllSteps more than once.
void RegisterCoreSteps(StepRegistry& r);        // CoreSteps.cpp: wait, until, press, expect, focus, quit, start, save
void RegisterNavigationSteps(StepRegistry& r);  // NavigationSteps.cpp: gps, walk, gpx, noise, heading, ...
void RegisterArSteps(StepRegistry& r);          // ARSteps.cpp: picture, surface, look, turn, move, ...
void RegisterPuzzleSteps(StepRegistry& r);      // PuzzleSteps.cpp: drag {"piece": ...}
void RegisterActivitySteps(StepRegistry& r);    // ActivitySteps.cpp: tap, shutter, clock, expect {"photo": ...}
void RegisterAllSteps();

}  // namespace rada
