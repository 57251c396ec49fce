/*
 * Tests that a saved game resumes where it left off. A recorder placed over the scene's storage
 * notes each write of store.json together with the game's counters at that moment. After the
 * frame, each noted save is loaded into a second game with its own device and folder, which runs
 * one frame and is then compared with the noted state. Differences are collected in failures_
 * rather than thrown, so one run can report many.
 */
#include "host/check/ResumeCheck.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <optional>

#include "host/device/Device.h"
#include "host/device/TempFolder.h"
#include "loader/SceneLoader.h"
#include "host/scenario/ScenarioRunner.h"
#include "platform/device/Storage.h"
#include "platform/scene/Scene.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Timer.h"

namespace rada {

namespace fs = std::filesystem;

// What the game that saved held at the moment of the write.
struct ResumeCheck::Saved {
  double time = 0;  // run seconds
  std::string text;
  int station = 0;
  struct Counters {
    float _totalElapsedTime = 0;
    float _timeSpentNavigatingSlow = 0;
    float _timeSpentNavigatingFast = 0;
    float _timeSpentAtLocations = 0;
    float _timeSpentInGame = 0;
    bool _inAHaste = false;
    int32_t _penalty = 0;
    float _metersWalked = 0;
  } counters;
};

namespace {

// Returns null when the scene has no object tagged GameController or that object has no Timer. The
// recorder then keeps the zero defaults, while Check reports a failure.
Timer* TimerOf(Scene& scene) {
  GameObject* gc = scene.FindWithTag("GameController");
  return gc != nullptr ? gc->GetComponent<Timer>() : nullptr;
}

LocationNavigationHandler* RouteOf(Scene& scene) {
  GameObject* gc = scene.FindWithTag("GameController");
  return gc != nullptr ? gc->GetComponent<LocationNavigationHandler>() : nullptr;
}

// Works for any type with members of these names. A counter added here also needs a field in
// Saved::Counters and a comparison in Check.
template <class To>
void CopyCounters(const Timer& from, To& to) {
  to._totalElapsedTime = from._totalElapsedTime;
  to._timeSpentNavigatingSlow = from._timeSpentNavigatingSlow;
  to._timeSpentNavigatingFast = from._timeSpentNavigatingFast;
  to._timeSpentAtLocations = from._timeSpentAtLocations;
  to._timeSpentInGame = from._timeSpentInGame;
  to._inAHaste = from._inAHaste;
  to._penalty = from._penalty;
  to._metersWalked = from._metersWalked;
}

}  // namespace

// Passes every file operation on to the device's storage and notes each save of store.json,
// with the state of the game that makes it.
class ResumeCheck::Recorder final : public IStorage {
 public:
  Recorder(IStorage& inner, Scene& scene, ResumeCheck& check) : inner_(inner), scene_(scene), check_(check) {}

  std::string persistentDataPath() const override { return inner_.persistentDataPath(); }
  bool Exists(const std::string& path) const override { return inner_.Exists(path); }
  std::optional<uint64_t> FileSize(const std::string& path) const override { return inner_.FileSize(path); }
  void Create(const std::string& path) override { inner_.Create(path); }
  // The real write comes first, so a write that throws is not noted. The state is copied at once,
  // inside the game's own call, because the counters may have moved on by the end of the frame.
  // Only the file name is compared, so the folder does not matter, and a file moved to store.json
  // is not noted.
  void WriteAllText(const std::string& path, std::string_view text) override {
    inner_.WriteAllText(path, text);
    if (fs::path(path).filename() != "store.json") return;
    Saved s;
    s.time = check_.runner_.time();
    s.text = std::string(text);
    if (const Timer* t = TimerOf(scene_)) CopyCounters(*t, s.counters);
    if (const LocationNavigationHandler* r = RouteOf(scene_)) s.station = r->currentLocationIndex;
    check_.pending_.push_back(std::move(s));
  }
  std::string ReadAllText(const std::string& path) const override { return inner_.ReadAllText(path); }
  void Delete(const std::string& path) override { inner_.Delete(path); }
  void Move(const std::string& from, const std::string& to) override { inner_.Move(from, to); }

 private:
  IStorage& inner_;
  Scene& scene_;
  ResumeCheck& check_;
};

// Both handlers capture this, so the check must stay alive for as long as the runner can call
// them.
ResumeCheck::ResumeCheck(ScenarioRunner& runner, const ComponentRegistry& registry)
    : runner_(runner), registry_(registry) {
  runner_.onStart.Add([this](Scene& scene) { OnStart(scene); });
  runner_.onFrame.Add([this](ScenarioRunner&) { OnFrame(); });
}

// Defined here because Recorder is a complete type only in this file, and destroying recorder_
// needs that.
ResumeCheck::~ResumeCheck() = default;

void ResumeCheck::OnStart(Scene& scene) {
  IStorage* inner = scene.services().storage;
  // A scene without storage cannot save, so there is nothing to record.
  if (inner == nullptr) return;
  // The recorder of the scene before wraps the device's storage, never itself.
  if (recorder_ != nullptr && inner == recorder_.get()) return;
  // Wraps the device's storage itself rather than the pointer found in the scene, so recorders do
  // not stack up and a save is noted once.
  recorder_ = std::make_unique<Recorder>(runner_.device().storage, scene, *this);
  scene.services().storage = recorder_.get();
}

void ResumeCheck::OnFrame() {
  // Checked between frames, never inside the game's own call that saved.
  std::vector<Saved> saves;
  // Empties pending_ before any check runs, so the loop works on a list that no new save can
  // change.
  saves.swap(pending_);
  for (const Saved& s : saves) Check(s);
}

void ResumeCheck::Check(const Saved& saved) {
  // Counts the attempt even if the folder cannot be made, in which case a failure is listed as
  // well.
  ++checked_;
  // Declared outside the try block, so the folder object lives until the end of the check while an
  // exception from making it is still caught.
  std::optional<ScopedTempFolder> made;
  try {
    made.emplace("rada-resume-");
  } catch (const std::exception&) {
    failures_.push_back(fmt::format("at {:.3f} s: cannot make a folder for the second game", saved.time));
    return;
  }
  const fs::path folder = made->path();
  // Binary mode keeps the text byte for byte. The temporary stream closes at the end of this
  // statement, so the file is complete before the hook or the second game opens it.
  std::ofstream(folder / "store.json", std::ios::binary) << saved.text;
  // The hook gets the path before the second game starts, so it can still alter the save that will
  // be loaded.
  if (beforeResume) beforeResume(folder / "store.json");

  DeviceOptions options;
  // Frame time, seed and culture match the running game, so that a difference found below points
  // to the save and not to the setup.
  options.frameTime = runner_.frameTime();
  options.seed = runner_.device().seed();
  options.dataDirectory = folder;
  options.culture = runner_.device().cultureName();
  // The second game's own device stands apart from the recorder, so its saves are not noted and
  // checked in turn. Being declared before the scene, it is also destroyed after it.
  Device device(options);
  Scene scene;
  device.Attach(scene);
  SceneLoader(registry_).LoadFile(scene, runner_.options().scene);
  scene.FinishLoading();
  // The first frame's start steps load the save and take the step to the saved station.
  device.BeforeFrame(scene, options.frameTime);
  scene.Tick(options.frameTime);
  device.AfterFrame(scene);

  const std::string at = fmt::format("at {:.3f} s", saved.time);
  const LocationNavigationHandler* route = RouteOf(scene);
  const Timer* timer = TimerOf(scene);
  if (route == nullptr || timer == nullptr) {
    failures_.push_back(at + ": the second game has no game controller with a route and a timer");
    return;
  }
  // A game saved at station 0 is expected to resume at station 1, because the first frame already
  // takes a step; a save at station 4 must resume at 4. A mismatch does not stop the check, and
  // the counters are still compared.
  const int expected = std::max(1, saved.station);
  if (route->currentLocationIndex != expected) {
    failures_.push_back(fmt::format("{}: the game saved at station {}, the resumed game stands at station {}", at,
                                    expected, route->currentLocationIndex));
  }
  // One frame of the resumed game may already have counted.
  const double slack = options.frameTime * 1.01 + 1e-4;
  // Differences in either direction are allowed up to the slack. At 0.02 s a frame that is 0.0203
  // s: 12.00 against 12.02 passes, 12.00 against 12.03 is a failure.
  auto seconds = [&](const char* name, float want, float got) {
    if (std::fabs(static_cast<double>(want) - got) <= slack) return;
    failures_.push_back(
        fmt::format("{}: {} was {} s in the game that saved, {} s in the resumed game", at, name, want, got));
  };
  const auto& w = saved.counters;
  seconds("_totalElapsedTime", w._totalElapsedTime, timer->_totalElapsedTime);
  seconds("_timeSpentNavigatingSlow", w._timeSpentNavigatingSlow, timer->_timeSpentNavigatingSlow);
  seconds("_timeSpentNavigatingFast", w._timeSpentNavigatingFast, timer->_timeSpentNavigatingFast);
  seconds("_timeSpentAtLocations", w._timeSpentAtLocations, timer->_timeSpentAtLocations);
  seconds("_timeSpentInGame", w._timeSpentInGame, timer->_timeSpentInGame);
  // The penalty and the haste flag are compared exactly, as one frame's slack has no meaning for
  // them.
  if (w._penalty != timer->_penalty) {
    failures_.push_back(fmt::format("{}: _penalty was {} in the game that saved, {} in the resumed game", at,
                                    w._penalty, timer->_penalty));
  }
  if (w._inAHaste != timer->_inAHaste) {
    failures_.push_back(fmt::format("{}: _inAHaste was {} in the game that saved, {} in the resumed game", at,
                                    w._inAHaste, timer->_inAHaste));
  }
  // Up to a millimetre is allowed: 120.5 m against 120.5005 m passes, against 120.502 m it does
  // not.
  if (std::fabs(w._metersWalked - timer->_metersWalked) > 1e-3) {
    failures_.push_back(fmt::format("{}: _metersWalked was {} m in the game that saved, {} m in the resumed game", at,
                                    w._metersWalked, timer->_metersWalked));
  }
  // Quitting comes after all comparisons, so nothing done on quit can change the figures compared.
  // The scene quits first, while its device is still running.
  scene.Quit();
  device.OnQuit();
}

}  // namespace rada
