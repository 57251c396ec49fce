/*
 * Plays a scenario's steps on one simulated device that outlives the scenes started and quit on
 * it. Run ticks the current step, and a step that is not done costs one Frame, which advances the
 * scene and the clock. Simulated time is frames_ times frameTime_, so it goes on while no
 * application runs. Fail only records the first failure and sets failed_; the loops in Run then
 * see the flag and end. A scene that quit stays in scene_ until StartApplication replaces it.
 */
#include "host/scenario/ScenarioRunner.h"

#include <fmt/format.h>

#include <sstream>

#include "loader/AssetDecoder.h"
#include "loader/FieldReader.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace {

DeviceOptions MakeDeviceOptions(const RunOptions& o) {
  DeviceOptions d;
  d.frameTime = 1.0f / static_cast<float>(o.fps);
  d.seed = o.seed;
  d.dataDirectory = o.dataDirectory;
  d.culture = o.culture;
  d.clock = o.clock;
  return d;
}

}  // namespace

// Members are initialised in the order the class declares them, so options_ comes first and the
// others read it, not the moved-from parameter. A loader passed in the options is held by
// reference and must outlive the runner.
ScenarioRunner::ScenarioRunner(RunOptions options, const ComponentRegistry& registry)
    : options_(std::move(options)),
      frameTime_(1.0f / static_cast<float>(options_.fps > 0 ? options_.fps : 30)),
      device_(MakeDeviceOptions(options_)),
      ownLoader_(registry),
      loader_(options_.loader != nullptr ? *options_.loader : ownLoader_) {
  // Uses the same fallback as frameTime_, so onProgress comes once per simulated second: at 25
  // fps, on frames 25, 50 and 75.
  framesPerReport_ = options_.fps > 0 ? options_.fps : 30;
  device_.capture.UseTools(options_.captureTools);
  device_.capture.SetThrowaway(options_.throwawayPhotos);
  device_.capture.SetPlainFrames(options_.plainFrames);
  device_.screen.SetSize(options_.screenWidth, options_.screenHeight);
  if (!options_.dataDirectory.empty()) {
    std::error_code ec;
    // A folder that already exists is no error here. The error_code form lets a failure be
    // reported as an InputError that names the folder.
    std::filesystem::create_directories(options_.dataDirectory, ec);
    if (ec) {
      throw json::InputError(options_.dataDirectory.string() + ": cannot make the data folder: " + ec.message());
    }
  }
  if (!options_.logFile.empty()) {
    // The file is emptied once per runner and stays open across quit and start, so one log holds
    // every application start of the run.
    log_.open(options_.logFile, std::ios::binary | std::ios::trunc);
    if (!log_) throw json::InputError(options_.logFile.string() + ": cannot write the log file");
  }
  // The printed pictures look like their reference pictures (the scene's JPEG text assets).
  device_.pictureImage = [this](const std::string& name) -> AssetRef<Sprite> {
    // A null sprite is cached too, so a picture that is missing or cannot be decoded is not tried
    // again. The cache belongs to the runner and survives a restart of the scene.
    auto cached = pictureImages_.find(name);
    if (cached != pictureImages_.end()) return cached->second;
    AssetRef<Sprite> sprite;
    if (auto bytes = std::dynamic_pointer_cast<TextAsset>(loader_.FindAsset("text", name))) {
      auto decoded = std::make_shared<Sprite>();
      std::string error;
      decoded->path = bytes->path;
      // The sprite is handed over only after a successful decode; a half-filled one is dropped.
      if (AssetDecoder::Default().DecodePicture(bytes->bytes, *decoded, error)) sprite = decoded;
    }
    pictureImages_[name] = sprite;
    return sprite;
  };
}

ScenarioRunner::~ScenarioRunner() {
  // The scene's log sinks point at this runner; the scene goes first.
  scene_.reset();
}

bool ScenarioRunner::running() const { return scene_ != nullptr && !scene_->quit(); }

void ScenarioRunner::Fail(std::string message) {
  // The first failure wins: later ones are often its consequences and would hide the cause.
  if (failed_) return;
  failed_ = true;
  std::string prefix;
  // stepIndex_ is -1 until a step runs, and then the message has no prefix. It counts from 0 but
  // is shown from 1, so index 2 reads "step 3".
  if (scenario_ != nullptr && stepIndex_ >= 0 && static_cast<size_t>(stepIndex_) < scenario_->steps().size()) {
    const ScenarioEntry& e = scenario_->steps()[static_cast<size_t>(stepIndex_)];
    prefix = e.position.Where() + ": step " + std::to_string(stepIndex_ + 1) + " (" + e.name + "): ";
  }
  failure_ = prefix + message;
}

void ScenarioRunner::WriteLog(const LogLine& line) {
  if (!log_.is_open()) return;
  logBuffer_.clear();
  fmt::format_to(std::back_inserter(logBuffer_), "{:.3f}\t{}\t", sceneStartedAt_ + line.time,
                 LogLevelLetter(line.level));
  // One record per line: a line break inside a text would start a false record.
  for (char c : line.text) {
    if (c == '\n') {
      logBuffer_ += "\\n";
    } else if (c == '\r') {
      logBuffer_ += "\\r";
    } else {
      logBuffer_ += c;
    }
  }
  logBuffer_ += '\n';
  log_.write(logBuffer_.data(), static_cast<std::streamsize>(logBuffer_.size()));
  CheckLogWritten();
}

void ScenarioRunner::CheckLogWritten() {
  if (!log_.is_open() || log_.good() || failed_) return;
  // Sets the failure directly and not through Fail, so the message names the log file and not the
  // step that happened to be running.
  failed_ = true;
  failure_ = options_.logFile.string() + ": cannot write the log file";
}

void ScenarioRunner::QuitApplication() {
  if (!running()) return;
  scene_->Quit();
  device_.OnQuit();
  // Buffered lines may fail only when they reach the disk, so the flush has to come before the
  // check.
  if (log_.is_open()) log_.flush();
  CheckLogWritten();
}

void ScenarioRunner::StartApplication(const json::Value* overrides) {
  if (running()) {
    Fail("the application is still running; quit it first");
    return;
  }
  // The old scene's log stays readable until here.
  scene_.reset();
  auto scene = std::make_unique<Scene>();
  device_.Attach(*scene);
  onStart(*scene);
  // Set before the sinks are added, since both add it to each line's time. The sinks in turn are
  // added before LoadFile, so lines logged during loading are kept.
  sceneStartedAt_ = time();
  scene->log().AddSink([this](const LogLine& line) { WriteLog(line); });
  // Traces (a clip or a sound starts) go to whoever follows the run, never into the debug log.
  scene->trace().SetKeepHistory(false);
  scene->trace().AddSink([this](const LogLine& line) { onTrace(sceneStartedAt_ + line.time, line.text); });
  loader_.LoadFile(*scene, options_.scene);
  // The scenario's own changes go in at every start, and those of the `start` step follow, so the
  // step's are applied on top.
  if (scenario_ != nullptr && scenario_->overrides() != nullptr) {
    for (const json::Value& o : scenario_->overrides()->AsArray()) loader_.ApplyOverride(*scene, o);
  }
  if (overrides != nullptr) {
    for (const json::Value& o : overrides->AsArray()) loader_.ApplyOverride(*scene, o);
  }
  // The scene is taken over only once it has loaded. If loading throws, scene_ stays null and
  // running() is false.
  scene_ = std::move(scene);
  logMark_ = 0;
  FitCamerasToScreen(*scene_, device_.screen.width(), device_.screen.height());
  scene_->FinishLoading();
}

void ScenarioRunner::Frame() {
  if (running()) {
    device_.BeforeFrame(*scene_, frameTime_);
    beforeFrame(*this);
    scene_->Tick(frameTime_);
    // The tick may have quit the application, so running() is asked again; the device still gets
    // its AfterFrame, because the scene object is kept after a quit.
    if (running()) afterFrame(*this);
    device_.AfterFrame(*scene_);
  }
  // Counted even without an application, so a wait between `quit` and `start` comes to an end.
  ++frames_;
  onFrame(*this);
  if (frames_ % framesPerReport_ == 0) onProgress(*this);
  // The limit itself is still allowed: at 4 fps with a limit of 1 s, frame 4 (1.0 s) passes and
  // frame 5 (1.25 s) fails.
  if (time() > options_.maxTime) {
    std::ostringstream limit;
    limit << options_.maxTime;
    Fail("the run is still going after its limit of " + limit.str() + " s of simulated time (--max-time)");
  }
}

RunResult ScenarioRunner::Run(Scenario& scenario) {
  // Kept as a bare pointer that Fail and StartApplication read later, so the scenario must stay
  // alive while the runner is in use.
  scenario_ = &scenario;
  directory_ = scenario.directory();
  failed_ = false;
  failure_.clear();
  stepIndex_ = -1;
  auto& steps = scenario.steps();
  size_t first = 0;
  // Only the unbroken row of such steps at the head runs before the start, each ticked once with
  // its result ignored. One placed after an ordinary step runs in the loop below.
  for (; first < steps.size() && steps[first].step->BeforeStart() && !failed_; ++first) {
    stepIndex_ = static_cast<int>(first);
    steps[first].step->Tick(*this);
  }
  if (!failed_) StartApplication(nullptr);
  stopped_ = false;
  for (size_t i = first; i < steps.size() && !failed_ && !stopped_; ++i) {
    stepIndex_ = static_cast<int>(i);
    while (!failed_ && !stopped_) {
      // A finished step breaks out before Frame, so the next step is ticked at the same simulated
      // time. No frame follows the last step.
      if (steps[i].step->Tick(*this)) break;
      if (failed_) break;
      Frame();
    }
  }
  if (log_.is_open()) log_.flush();
  CheckLogWritten();
  onProgress(*this);
  return failed_ ? RunResult::Failed : RunResult::Completed;
}

std::string ScenarioRunner::CurrentStation() const {
  if (!running()) return "";
  GameObject* gc = scene_->FindWithTag("GameController");
  if (gc == nullptr) return "";
  Component* nav = gc->GetComponentByTypeName("LocationNavigationHandler");
  if (nav == nullptr) return "";
  const auto name = FieldReader::Text(*nav, "currentLocation.locationSelection");
  const auto index = FieldReader::Text(*nav, "currentLocationIndex");
  if (!name) return "";
  // The name is required but the number is not: without an index the name is returned alone.
  return index ? *name + " (" + *index + ")" : *name;
}

}  // namespace rada
