#pragma once
// host/scenario owns scenario files, their steps and the runner that plays them frame by frame,
// and reading the HUD as a player sees it.
//
// Runs a scenario against a scene on the simulated device, frame by frame at a fixed step.
//
// Before each frame the current step is ticked; a step that is done hands over to the next
// before the same frame, so instant steps (press, expect) take no time. The run ends when the
// last step is done (completed) or a step fails.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/device/Device.h"
#include "host/scenario/Observers.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/SceneLoader.h"
#include "platform/device/Clock.h"
#include "platform/scene/Log.h"

namespace rada {

class ComponentRegistry;
class Scene;

struct RunOptions {
  std::filesystem::path scene;          // a scene folder or file
  std::filesystem::path dataDirectory;  // the persistent data folder; made when missing
  std::filesystem::path logFile;        // every debug-log line; empty for none
  int fps = 30;                         // frames per second of simulated time
  uint64_t seed = 1;
  std::string culture = "et-EE";
  LocalDateTime clock = SimClock::kDefaultStart;  // the phone's local date and time at the start
  double maxTime = 86400;                         // seconds of simulated time; a run still going then fails
  // A loader to load the scene with, whose cache of decoded pictures and read files outlives
  // this run (a calibration thread plays many runs); null: the runner's own. Never share one
  // between threads.
  SceneLoader* loader = nullptr;
  // What draws and encodes the screen, kept by the caller across runs; null: the device's own.
  CaptureTools* captureTools = nullptr;
  // The data folder is deleted unseen after the run: photos are neither drawn nor encoded.
  bool throwawayPhotos = false;
  // Plain black frames in place of the renderer's, as a build without the renderer takes them.
  bool plainFrames = false;
  // The phone's screen, pixels, portrait or not.
  int32_t screenWidth = 1080;
  int32_t screenHeight = 2340;
};

enum class RunResult { Completed, Failed };

class ScenarioRunner final : public Session {
 public:
  // Throws json::InputError when the log file cannot be written.
  ScenarioRunner(RunOptions options, const ComponentRegistry& registry);
  ~ScenarioRunner() override;

  // Runs every step. A run still going after maxTime seconds of simulated time fails, as does
  // one whose log file cannot be written. Bad input (the scene, a scene-data change) throws json::InputError.
  RunResult Run(Scenario& scenario);
  // "FILE:LINE:COL: step N (name): what was expected, what was seen"
  const std::string& failure() const { return failure_; }
  // Called about once per second of simulated time and at every change of station.
  Observers<ScenarioRunner&> onProgress;
  // Called with every trace line of the scene (seconds of simulated time, text).
  Observers<double, const std::string&> onTrace;
  // Called just before and just after every frame of a running application (frames as
  // pictures ask for the frame before it and write it after).
  Observers<ScenarioRunner&> beforeFrame;
  Observers<ScenarioRunner&> afterFrame;

  // Ends the run after the current frame, as if the scenario had no more steps.
  void Stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  // Called after every frame, for tools that follow the whole run (the report, the resume check).
  Observers<ScenarioRunner&> onFrame;
  // Called at every application start, once the device is attached and before the scene loads.
  Observers<Scene&> onStart;

  // The current station's name and number ("Kirikuaed (3)"); empty when unknown.
  std::string CurrentStation() const;
  int64_t frames() const { return frames_; }
  int stepIndex() const { return stepIndex_; }
  // Seconds of run time at which the running scene was made; scene time plus this is run time.
  double sceneStartedAt() const { return sceneStartedAt_; }
  const RunOptions& options() const { return options_; }

  // ---- Session ----
  Scene& scene() override { return *scene_; }
  bool running() const override;
  Device& device() override { return device_; }
  const std::filesystem::path& directory() const override { return directory_; }
  const std::filesystem::path& dataDirectory() const override { return options_.dataDirectory; }
  double time() const override { return static_cast<double>(frames_) * frameTime_; }
  float frameTime() const override { return frameTime_; }
  void Fail(std::string message) override;
  void QuitApplication() override;
  void StartApplication(const json::Value* overrides) override;
  size_t logMark() const override { return logMark_; }
  void SetLogMark(size_t index) override { logMark_ = index; }

 private:
  void Frame();
  void WriteLog(const LogLine& line);
  // A log line that did not make it to the file ends the run: a log with holes misleads.
  void CheckLogWritten();

  RunOptions options_;
  float frameTime_;
  Device device_;
  SceneLoader ownLoader_;
  SceneLoader& loader_;
  std::unique_ptr<Scene> scene_;
  Scenario* scenario_ = nullptr;
  std::filesystem::path directory_;
  std::ofstream log_;
  std::string logBuffer_;  // reused for every line written to the log file
  std::string failure_;
  bool failed_ = false;
  bool stopped_ = false;
  double sceneStartedAt_ = 0;  // session seconds when the running scene was made
  int64_t frames_ = 0;
  int64_t framesPerReport_ = 30;
  std::string lastStation_;
  std::map<std::string, AssetRef<Sprite>> pictureImages_;  // decoded printed pictures by name
  int stepIndex_ = -1;
  size_t logMark_ = 0;
};

}  // namespace rada
