/*
 * Plays a whole tour as a simulated walker and turns the options for such a run into scenario text
 * and back. Each tick looks up the game's components if needed, then runs one phase of a state
 * machine, which reads how far the game has got and answers by moving the device, showing pictures
 * or tapping buttons. Station activities are passed to drivers, which act through the same step
 * object by its AutopilotHands side. The random figures drawn here come from one seeded stream, so
 * the number and order of draws must stay the same for a seed to repeat a run. The text that
 * AutopilotScenarioText writes is read by the factory that RegisterAutopilotSteps adds, so an
 * option has to be known to both.
 */
#include "host/autopilot/Autopilot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "activities/InnerMonologueHandler.h"
#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "host/autopilot/ActivityDriver.h"
#include "host/device/Device.h"
#include "host/device/Geo.h"
#include "host/scenario/EndScreenReport.h"
#include "host/scenario/Hud.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/UIController.h"

namespace rada {

namespace {

using json::Value;

constexpr char kStartMarker[] = "init";
constexpr double kArrivalTimeout = 180;   // seconds standing at a station's point without arriving
constexpr double kScanTimeout = 10;       // seconds for a shown picture to be taken up
constexpr double kActivityTimeout = 900;  // seconds for a driven activity to end
constexpr double kEndTimeout = 60;        // seconds for the end screen to appear
constexpr double kGiveUp = 60;            // seconds after the drivers are done before skipping
constexpr double kEndScreenWatch = 5;     // seconds the player watches the end screen fill
constexpr float kSurfaceDepth = 1.4f;     // metres below the camera: the floor
constexpr float kTiltDown = 35;           // degrees the camera tips down to see the floor

// A deterministic source of its own, so that drawing speeds never disturbs the game's.
class SplitMix {
 public:
  explicit SplitMix(uint64_t seed) : state_(seed) {}
  double Uniform() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits, scaled by 2^-53, give a value in [0, 1). 1 itself never comes out, which
    // DrawPace needs for its logarithm.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

 private:
  uint64_t state_;
};

// A walk along straight lines at one speed.
class Leg {
 public:
  Leg() = default;
  Leg(std::vector<LatLon> points, double speed) : path_(TimedPath::AtSpeed(std::move(points), speed)), speed_(speed) {}
  double seconds() const { return path_.seconds(); }
  // Worked back from the duration: 80 s at 1.25 m/s is 100 m.
  double metres() const { return seconds() * speed_; }
  LatLon Where(double t) const { return path_.Where(t); }

 private:
  TimedPath path_;
  double speed_ = 1;
};

// Takes the first match in the scene's object order, whether or not the object is active; null
// when there is none.
template <class T>
T* FindComponent(Scene& scene) {
  for (const auto& o : scene.objects()) {
    if (T* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

// One object in two roles: the scenario ticks it as a step, and the drivers receive it as the
// hands they play with. What a driver asks for through the hands therefore changes the same
// camera, random stream and linger time that the phases use.
class AutopilotStep final : public ScenarioStep, public AutopilotHands {
 public:
  explicit AutopilotStep(AutopilotOptions options) : options_(options), random_(0) {}

  // Returns true when the step is over, by success or by failure, and false to be ticked again.
  // The session pointer is stored first because the other methods reach the device, scene and
  // clock through it.
  bool Tick(Session& s) override {
    session_ = &s;
    if (!began_) {
      began_ = true;
      // Seeding waits for the first tick because the fallback seed comes from the session's
      // device. Multiplying by an odd constant modulo 2^64 keeps different seeds different, and
      // the 1 added gives seed 0 the state 1.
      random_ = SplitMix(options_.seed.value_or(s.device().seed()) * 0x2545F4914F6CDD1Dull + 1);
      if (!s.running()) return Stop("the application is not running (start it first)");
    }
    if (!s.running()) return Stop("the application quit while the autopilot played");
    // Refresh has already reported the failure when it returns false, so returning true just ends
    // the step.
    if (!Refresh()) return true;
    return Step();
  }

  // ---- AutopilotHands ----
  Session& session() override { return *session_; }
  void LookAt(const GameObject& object) override {
    SimARService& ar = session_->device().ar;
    const Vec3 toward = object.transform().position() - ar.cameraPosition();
    // With the camera practically on the object there is no direction to turn to, so the pose
    // stays as it is.
    if (glm::length(toward) < 1e-4f) return;
    ar.SetCameraPose(ar.cameraPosition(), LookRotation(toward));
  }
  // True only if the object has a button and Hud::Tap gives back an empty result; callers use a
  // false to try again on a later tick.
  bool Press(const GameObject& object) override {
    Button* b = Hud::ButtonOf(object);
    return b != nullptr && Hud::Tap(session_->scene(), *b).empty();
  }
  void Note(const std::string& text) override { session_->scene().trace().Log("autopilot: " + text); }
  int WrongTriesForBoard() override {
    // Whole numbers from min to max, each as likely.
    const Span& w = options_.people.wrongTries;
    // The 1 added to the width lets max itself be drawn: for [0, 1] a uniform 0.3 gives floor(0.6)
    // = 0 and 0.7 gives floor(1.4) = 1. The min() below guards against rounding that would reach
    // max + 1.
    const int drawn = static_cast<int>(std::floor(w.min + (w.max - w.min + 1) * Uniform()));
    return options_.wrongTries + std::min(drawn, static_cast<int>(w.max));
  }
  const PeopleModel& people() const override { return options_.people; }
  // Adds up over a station: several calls lengthen the wait before the next-station button is
  // pressed, and Scan sets the sum back to 0.
  void Linger(double seconds) override { linger_ += seconds; }
  // Meant to be called tick after tick with the same text until it returns true. The text is the
  // identity of the running step: the same text continues it, while a different one starts another
  // in its place.
  bool Do(const std::string& text) override {
    if (step_ == nullptr || stepText_ != text) {
      stepText_ = text;
      stepDoc_ = std::make_unique<Value>(json::Parse(text, "(autopilot)"));
      // The first member names the step and holds its argument, so the text must be an object with
      // at least one member, in the form {"name": argument}.
      const json::Member& m = stepDoc_->AsObject().front();
      const StepFactory* factory = StepRegistry::Global().Find(m.key);
      if (factory == nullptr) {
        Stop("the step \"" + m.key + "\" is not known to this program");
        // The session has failed by now; true keeps the driver from waiting for a step that cannot
        // run.
        return true;
      }
      step_ = (*factory)(StepSource{m.key, *stepDoc_, *m.value, session_->directory()});
    }
    if (!step_->Tick(*session_)) return false;
    // Forgetting both step and text lets the same text, given again later, start a fresh step.
    step_.reset();
    stepText_.clear();
    return true;
  }
  void Floor(bool on) override {
    LevelCamera(on ? kTiltDown : 0);
    SetSurface(on);
  }
  double Uniform() override { return random_.Uniform(); }

 private:
  // The usual round is BeginLeg, Walking, Scan, WaitPlaced, Activity, WaitActivityEnd,
  // WaitNextButton, WaitWalkingPhase and back to BeginLeg. WaitArrival comes in only when the path
  // ends before the game reports arrival. Dwell, Skip and WaitSkipButton are the way round an
  // activity that is not played to its end, and they rejoin at WaitNextButton.
  enum class Phase {
    Begin,
    WaitStartPoint,
    WaitGameStarted,
    BeginLeg,
    Walking,
    WaitArrival,
    Scan,
    WaitPlaced,
    Activity,
    WaitActivityEnd,
    Dwell,
    Skip,
    WaitSkipButton,
    WaitNextButton,
    WaitWalkingPhase,
    WaitEndScreen,
    WatchEndScreen,
    Done,
  };

  // Returns true so that a phase can fail the session and end the step in one statement, `return
  // Stop(...)`.
  bool Stop(std::string message) {
    session_->Fail("autopilot: " + message);
    return true;
  }

  // The game's parts, looked up again when they are gone: a restart makes them anew. Until
  // then the weak references keep them without a search of the scene every tick.
  bool Refresh() {
    events_ = eventsRef_.get();
    route_ = routeRef_.get();
    ui_ = uiRef_.get();
    // One lost component is enough to look up all three again, so that they come from the same
    // scene state.
    if (events_ != nullptr && route_ != nullptr && ui_ != nullptr) return true;
    Scene& scene = session_->scene();
    GameObject* gc = scene.FindWithTag("GameController");
    events_ = gc != nullptr ? gc->GetComponent<GameEventHandler>() : nullptr;
    route_ = gc != nullptr ? gc->GetComponent<LocationNavigationHandler>() : nullptr;
    if (events_ == nullptr || route_ == nullptr) {
      Stop(
          "the scene has no game controller (an object tagged \"GameController\" with a GameEventHandler and a "
          "LocationNavigationHandler)");
      return false;
    }
    GameObject* canvas = scene.FindWithTag("Canvas");
    ui_ = canvas != nullptr ? canvas->GetComponent<UIController>() : nullptr;
    if (ui_ == nullptr) {
      Stop("the scene has no HUD (an object tagged \"Canvas\" with a UIController)");
      return false;
    }
    // Stored only once all three are found; an earlier failure leaves the references as they were.
    eventsRef_ = events_;
    routeRef_ = route_;
    uiRef_ = ui_;
    return true;
  }

  int stations() const { return static_cast<int>(events_->_locationMap.size()); }
  // Stations count from 1 while the table counts from 0, so station 1, the start point, is entry
  // 0. There is no range check: the number must lie in 1..stations().
  const Location& StationAt(int number) const {
    return events_->_locationMap[static_cast<size_t>(number - 1)].location;
  }
  std::string StationName(int number) const { return ToString(StationAt(number).locationSelection); }
  double Elapsed() const { return session_->time() - phaseStart_; }
  // Restarts the clock that Elapsed reads, so every timeout counts from the entry into its phase.
  // Entering the current phase again would extend its timeout.
  void Enter(Phase p) {
    phase_ = p;
    phaseStart_ = session_->time();
  }

  bool HasPicture(const std::string& name) {
    for (const ARImageDetectionManager* m : pictureLists()) {
      for (const auto& image : m->_images) {
        if (image._name == name) return true;
      }
    }
    return false;
  }
  std::vector<const ARImageDetectionManager*> pictureLists() {
    std::vector<const ARImageDetectionManager*> out;
    for (const auto& o : session_->scene().objects()) {
      if (const auto* m = o->GetComponent<ARImageDetectionManager>()) out.push_back(m);
    }
    return out;
  }
  // The picture printed at a station: the one named as the station, else the first that is
  // not the start marker and was not shown at an earlier station (a picture still tracked from
  // there is not found anew), else the first that is not the start marker.
  std::string PictureFor(const std::string& station) {
    if (HasPicture(station)) return station;
    std::string any;
    for (const ARImageDetectionManager* m : pictureLists()) {
      for (const auto& image : m->_images) {
        if (image._name == kStartMarker) continue;
        // With the list init, A, B and A already shown, this returns B; once both are shown, the
        // fallback is A. An empty result means that there is no picture besides the start marker.
        if (shownPictures_.count(image._name) == 0) return image._name;
        if (any.empty()) any = image._name;
      }
    }
    return any;
  }

  void ShowPicture(const std::string& name) {
    SimARService& ar = session_->device().ar;
    // Hiding first leaves just the new picture in view. It is placed half a metre along the
    // camera's forward axis and turned like the camera, so the camera has to be in its final pose
    // before this is called.
    ar.HideAllPictures();
    const Quat r = ar.cameraRotation();
    ar.ShowPicture(name, ar.cameraPosition() + r * Vec3(0, 0, 0.5f), r);
  }
  void LevelCamera(float pitch) {
    SimARService& ar = session_->device().ar;
    // Only the yaw survives: pitch is replaced and roll becomes 0, so the player keeps facing the
    // same way. A positive pitch looks down.
    const float yaw = QuatToEuler(ar.cameraRotation()).y;
    ar.SetCameraPose(ar.cameraPosition(), EulerToQuat(Vec3(pitch, yaw, 0)));
  }
  void SetSurface(bool on) {
    SimARService& ar = session_->device().ar;
    // Clearing first keeps at most one surface. Its height follows the camera at the time of the
    // call: a camera at y = 1.5 gets a floor at y = 0.1.
    ar.ClearSurfaces();
    if (on) ar.AddSurface(ar.cameraPosition().y - kSurfaceDepth);
  }

  // The button bound to an operation, shown and taking taps.
  Button* ShownButtonCalling(std::string_view method) { return Hud::ButtonCalling(session_->scene(), method); }

  // The roots of the content placed for the current station.
  std::vector<GameObject*> PlacedContent() {
    std::vector<GameObject*> roots;
    if (const ARPrefabManager* m = FindComponent<ARPrefabManager>(session_->scene())) {
      for (const ARObject& record : m->alreadyInstantiatedObjects()) {
        // A record can outlive its object; those whose object is gone are passed over.
        if (GameObject* g = record.instantiatedGo.get()) roots.push_back(g);
      }
    }
    // Content made directly from the station's template, without an anchor.
    const int index = route_->currentLocationIndex - 1;
    if (index < 0 || index >= stations()) return roots;
    const GameObject* prefab = events_->_locationMap[static_cast<size_t>(index)].arObject.prefab.get();
    if (prefab != nullptr) {
      for (const auto& o : session_->scene().objects()) {
        // Such content is known only by its template's name, so it must also be an active root,
        // and anything already collected above is not added twice.
        if (o->parent() == nullptr && o->activeInHierarchy() && o->name() == prefab->name() &&
            std::find(roots.begin(), roots.end(), o.get()) == roots.end()) {
          roots.push_back(o.get());
        }
      }
    }
    return roots;
  }

  // Pairs each driver with the first matching component of the content; the console hears
  // which component types no driver plays.
  void ChooseDrivers(const std::string& station) {
    // New drivers for every station, so no state carries over from the last one. The work list
    // points into this vector, so both must be replaced together.
    drivers_ = MakeActivityDrivers();
    work_.clear();
    std::set<std::string> seen;
    for (GameObject* root : PlacedContent()) {
      std::vector<Component*> all;
      root->GetComponentsInChildren(all);
      for (Component* c : all) {
        seen.insert(std::string(c->TypeName()));
        for (auto& d : drivers_) {
          if (d->componentType() != c->TypeName()) continue;
          // Every matching component gets its own entry, so two components of one type share a
          // driver. The reference lets the Activity phase notice that a component has been
          // destroyed.
          work_.push_back(Work{d.get(), Ref<Component>(c)});
        }
      }
    }
    // In the drivers' play order: the portal before the game behind it.
    auto rank = [&](const Work& w) {
      for (size_t i = 0; i < drivers_.size(); ++i) {
        if (drivers_[i].get() == w.driver) return i;
      }
      return drivers_.size();
    };
    // A stable sort keeps components of the same driver in the order in which the content lists
    // them.
    std::stable_sort(work_.begin(), work_.end(), [&](const Work& a, const Work& b) { return rank(a) < rank(b); });
    if (!work_.empty()) {
      std::string names;
      for (const Work& w : work_) names += (names.empty() ? "" : ", ") + std::string(w.driver->componentType());
      Note(station + ": playing " + names);
      return;
    }
    // The set holds each type once and in alphabetical order, so the note reads the same however
    // the content is arranged.
    std::string types;
    for (const std::string& t : seen) types += (types.empty() ? "" : ", ") + t;
    Note(station + ": no driver plays its activity" + (types.empty() ? "" : " (" + types + ")") +
         "; skipping it with the skip button");
  }

  // The player's pace: normal around the model's mean (Box-Muller), within the walking speeds.
  double DrawPace() {
    const PeopleModel& m = options_.people;
    // A mean or spread of 0 falls back on the walking speeds: for 1.2..1.6 the mean becomes 1.4
    // and the spread 0.1.
    const double mean = m.paceMean > 0 ? m.paceMean : (options_.speedMin + options_.speedMax) / 2;
    const double spread = m.paceSpread > 0 ? m.paceSpread : (options_.speedMax - options_.speedMin) / 4;
    // The two draws are separate statements so that their order is fixed; inside one expression
    // the compiler could choose it, and a seed could give another pace.
    const double u1 = 1 - Uniform();  // (0, 1]: the logarithm stays finite
    const double u2 = Uniform();
    const double normal = std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    // With mean 1.4 and spread 0.1, a normal value of 2.5 gives 1.65, which is cut to 1.6. The
    // clamp needs speedMin to be no greater than speedMax.
    return std::clamp(mean + spread * normal, options_.speedMin, options_.speedMax);
  }

  // Runs exactly one phase per call. A phase that enters another returns at once, so the new phase
  // first acts on the next tick, after the game has had a frame to respond.
  bool Step() {
    Scene& scene = session_->scene();
    Device& device = session_->device();
    switch (phase_) {
      case Phase::Begin: {
        if (stations() < 1) return Stop("the station table (_locationMap) is empty");
        const Coordinates& start = StationAt(1).coordinates;
        if (!start || start->empty()) return Stop("the start point " + StationName(1) + " has no coordinates");
        if (!HasPicture(kStartMarker)) return Stop("the scene has no start marker picture \"init\"");
        device.compass.SetHeading(120);
        device.compass.SetAccuracy(10);
        // The location noise gets the run's seed directly and draws nothing from random_, so
        // changing the noise does not shift the pace or dwell drawn here.
        device.location.SetNoise(static_cast<float>(options_.noise), options_.seed.value_or(device.seed()));
        // The last point of the start station's list is where the player stands; x is the latitude
        // and y the longitude. Position and noise are set before DeliverNow so that this first fix
        // already carries them.
        const Vec2 p = start->back();
        device.location.SetPlayerPosition(p.x, p.y);
        device.location.DeliverNow();
        pace_ = DrawPace();
        Enter(Phase::WaitStartPoint);
        return false;
      }
      case Phase::WaitStartPoint:
        // The marker is held up only after the game itself reports arrival at station 1.
        if (route_->currentlyAtLocation && route_->currentLocationIndex == 1) {
          ShowPicture(kStartMarker);
          Enter(Phase::WaitGameStarted);
          return false;
        }
        if (Elapsed() > kArrivalTimeout) return Stop("never arrived at the start point " + StationName(1));
        return false;
      case Phase::WaitGameStarted:
        // The game shows that it has taken up the marker by moving on to station 2 or beyond.
        if (route_->currentLocationIndex >= 2) {
          device.ar.HideAllPictures();
          Enter(Phase::BeginLeg);
          return false;
        }
        if (Elapsed() > kScanTimeout) return Stop("the start marker \"init\" did not start the game");
        return false;
      case Phase::BeginLeg: {
        station_ = route_->currentLocationIndex;
        const Coordinates& c = StationAt(station_).coordinates;
        // The leg starts where the player really stands, which may be short of the last station's
        // final point, because Walking stops as soon as the game reports arrival.
        std::vector<LatLon> points{LatLon{device.location.playerLatitude(), device.location.playerLongitude()}};
        if (c) {
          for (const Vec2 p : *c) {
            // Skips points within about 1e-5 degrees of (0, 0), which would otherwise lead the
            // walk to that spot on the globe.
            if (glm::dot(p, p) > 1e-10f) points.push_back(LatLon{p.x, p.y});
          }
        }
        // Only the player's own position is in the list, so there is no line to walk.
        if (points.size() == 1) return Stop(StationName(station_) + " has no point left to walk to");
        // Maps the draw from [0, 1) to [-1, 1). With legSpread 0.1, a draw of 0.75 gives a stray
        // of 0.05, and a pace of 1.4 becomes 1.47 m/s before the clamp.
        const double stray = options_.people.legSpread * (2 * Uniform() - 1);
        const double speed = std::clamp(pace_ * (1 + stray), options_.speedMin, options_.speedMax);
        leg_ = Leg(std::move(points), speed);
        Note(fmt::format("walking to {} ({:.0f} m at {:.2f} m/s)", StationName(station_), leg_.metres(), speed));
        Enter(Phase::Walking);
        return false;
      }
      case Phase::Walking: {
        // Where the player is once the coming frame has passed.
        const LatLon p = leg_.Where(Elapsed() + session_->frameTime());
        device.location.SetPlayerPosition(p.lat, p.lon);
        // The game decides about arrival, not the path: it can come before the last point, and the
        // player then stays where they are.
        if (route_->currentlyAtLocation) {
          Enter(Phase::Scan);
          return false;
        }
        if (Elapsed() + session_->frameTime() >= leg_.seconds()) Enter(Phase::WaitArrival);
        return false;
      }
      case Phase::WaitArrival:
        if (route_->currentlyAtLocation) {
          Enter(Phase::Scan);
          return false;
        }
        if (Elapsed() > kArrivalTimeout) {
          return Stop(fmt::format("stood at {} for {:.0f} s without arriving", StationName(station_), kArrivalTimeout));
        }
        return false;
      case Phase::Scan: {
        const std::string picture = PictureFor(StationName(station_));
        if (picture.empty()) return Stop("the scene has no picture to show at " + StationName(station_));
        // The order matters: ShowPicture places the picture by the camera's pose, so the camera is
        // levelled first. The floor is added now because content placed from the picture may look
        // for one.
        LevelCamera(0);
        SetSurface(true);
        ShowPicture(picture);
        shownPictures_.insert(picture);
        tilted_ = false;
        linger_ = 0;
        Enter(Phase::WaitPlaced);
        return false;
      }
      case Phase::WaitPlaced: {
        // The game records the last station whose picture it detected; until that reaches this
        // station, nothing has been placed to choose drivers for.
        if (events_->_lastImageDetectionLocation < station_) {
          if (Elapsed() > kScanTimeout) return Stop("the picture at " + StationName(station_) + " was not taken up");
          return false;
        }
        // Content that waits for a floor: tip the camera down until it stands there.
        const SpawnPrefabOnPlane* spawner = FindComponent<SpawnPrefabOnPlane>(scene);
        if (spawner != nullptr && spawner->enabled() && !spawner->_isPrefabSpawned) {
          if (!tilted_) {
            device.ar.HideAllPictures();
            LevelCamera(kTiltDown);
            tilted_ = true;
          }
          // The clock has been running since the picture was shown, so the same 10 seconds cover
          // both taking up the picture and finding the floor.
          if (Elapsed() > kScanTimeout) {
            Note(StationName(station_) + ": the content found no floor to stand on");
            Enter(Phase::Skip);
          }
          return false;
        }
        // Drivers start from a plain state, with no picture, no surface and a level camera; one
        // that needs a floor asks for it with Floor.
        device.ar.HideAllPictures();
        SetSurface(false);
        LevelCamera(0);
        ChooseDrivers(StationName(station_));
        Enter(work_.empty() ? Phase::Dwell : Phase::Activity);
        // Drawn for every station that gets this far, even one that drivers will play. Drawing it
        // only for Dwell would shift all later draws of a seeded run.
        dwell_ = options_.people.dwell.Draw(Uniform());
        return false;
      }
      case Phase::Activity: {
        // The next-station button means that the game counts the station as finished, so any
        // drivers left over are not run.
        if (Shown(ui_->_nextLocationButton)) {
          Enter(Phase::WaitNextButton);
          return false;
        }
        bool done = true;
        for (Work& w : work_) {
          if (w.done) continue;
          Component* c = w.component.get();
          // A component that has been destroyed counts as played. When a driver finishes, the loop
          // goes straight on to the next one within the same tick.
          w.done = c == nullptr || w.driver->Tick(*this, *c);
          done = done && w.done;
          if (!w.done) break;  // one driver at a time, in content order
        }
        // The limit of 900 seconds is shared by all the drivers of the station, not given to each.
        if (done || Elapsed() > kActivityTimeout) {
          if (!done) Note(StationName(station_) + ": the activity did not end; skipping it");
          Enter(done ? Phase::WaitActivityEnd : Phase::Skip);
        }
        return false;
      }
      case Phase::WaitActivityEnd: {
        // The drivers are done; the activity ends by itself, or the player gives up on it.
        if (Shown(ui_->_nextLocationButton)) {
          Enter(Phase::WaitNextButton);
          return false;
        }
        if (Elapsed() > kGiveUp) {
          Note(StationName(station_) + ": the activity did not end; skipping it");
          Enter(Phase::Skip);
        }
        return false;
      }
      case Phase::Dwell:
        // The player looks at the content a while before giving up on it.
        if (Elapsed() < dwell_) return false;
        Enter(Phase::Skip);
        return false;
      case Phase::Skip:
        if (Shown(ui_->_nextLocationButton)) {
          Enter(Phase::WaitNextButton);
          return false;
        }
        // A press that does not succeed leaves the phase unchanged, so it is tried again every
        // tick until the timeout.
        if (Shown(ui_->_helpButton) && Press(*ui_->_helpButton)) {
          Enter(Phase::WaitSkipButton);
          return false;
        }
        if (Elapsed() > kScanTimeout) return Stop("no help button to skip " + StationName(station_) + " with");
        return false;
      case Phase::WaitSkipButton:
        // The button is found by the operation bound to it, so its name and label in the scene do
        // not matter.
        if (Button* skip = ShownButtonCalling("SkipLocation")) {
          Press(*skip->gameObject());
          Enter(Phase::WaitNextButton);
          return false;
        }
        if (Elapsed() > kScanTimeout) return Stop("the help menu shows no button that skips the station");
        return false;
      case Phase::WaitNextButton:
        if (!Shown(ui_->_nextLocationButton)) {
          // The timeout applies only while the button is not shown.
          if (Elapsed() > kActivityTimeout)
            return Stop("the next-station button never came at " + StationName(station_));
          return false;
        }
        // A moment to read the button, and what is left of reading the conversation, before
        // pressing it.
        if (Elapsed() < 1 + linger_) return false;
        if (!Press(*ui_->_nextLocationButton)) return false;
        // After the last station there is no further leg, so the end screen is awaited instead.
        Enter(station_ >= stations() ? Phase::WaitEndScreen : Phase::WaitWalkingPhase);
        return false;
      case Phase::WaitWalkingPhase:
        // A monologue may play before the walk; it ends with the walking phase.
        if (route_->currentLocationIndex > station_ && !route_->currentlyAtLocation) {
          // Undoes the floor and tilt that MonologueInterlude may have set up, before the next
          // walk.
          SetSurface(false);
          LevelCamera(0);
          Enter(Phase::BeginLeg);
          return false;
        }
        MonologueInterlude();
        if (Elapsed() > kActivityTimeout) return Stop("the walk after " + StationName(station_) + " never began");
        return false;
      case Phase::WaitEndScreen:
        if (EndScreenShown()) {
          Enter(Phase::WatchEndScreen);
          return false;
        }
        if (Elapsed() > kEndTimeout) return Stop("no end screen after the last station");
        return false;
      case Phase::WatchEndScreen:
        if (Elapsed() < kEndScreenWatch) return false;
        Note("the tour is over");
        Enter(Phase::Done);
        return true;
      case Phase::Done:
        return true;
    }
    return true;
  }

  // While a monologue plays between stations, its speaker stands on the floor in front of the
  // player: give it a floor and look at it.
  void MonologueInterlude() {
    // The handler sits on the same object as the navigation handler and counts as playing while it
    // is enabled.
    const InnerMonologueHandler* monologue = route_->gameObject()->GetComponent<InnerMonologueHandler>();
    if (monologue == nullptr || !monologue->enabled()) return;
    if (!tilted_) {
      LevelCamera(kTiltDown);
      SetSurface(true);
      tilted_ = true;
    }
    // Each call turns the camera anew, so with several roots it ends up facing the last one.
    for (GameObject* g : PlacedContent()) LookAt(*g);
  }

  bool EndScreenShown() { return ShownEndScreen(session_->scene()) != nullptr; }

  struct Work {
    // Not owned: it points into drivers_, which must live as long as the work list.
    ActivityDriver* driver;
    Ref<Component> component;
    bool done = false;
  };

  AutopilotOptions options_;
  // Holds a placeholder state until the first tick seeds it, so nothing may be drawn before then.
  SplitMix random_;
  Session* session_ = nullptr;
  bool began_ = false;
  Phase phase_ = Phase::Begin;
  double phaseStart_ = 0;
  int station_ = 0;  // number of the station being played, from 1
  Leg leg_;
  bool tilted_ = false;
  std::set<std::string> shownPictures_;  // at the stations so far
  double dwell_ = 0;
  double pace_ = 1.4;  // metres per second, the player's own
  double linger_ = 0;  // seconds the player reads on at this station
  std::vector<std::unique_ptr<ActivityDriver>> drivers_;
  // The scenario step a driver runs now, with the text it was made from.
  std::string stepText_;
  // Kept as a member so that the parsed document lives as long as the step made from it. It is
  // declared before step_, so destruction removes the step first.
  std::unique_ptr<Value> stepDoc_;
  std::unique_ptr<ScenarioStep> step_;
  std::vector<Work> work_;
  // This tick's, from the references below.
  GameEventHandler* events_ = nullptr;
  LocationNavigationHandler* route_ = nullptr;
  UIController* ui_ = nullptr;
  Ref<GameEventHandler> eventsRef_;
  Ref<LocationNavigationHandler> routeRef_;
  Ref<UIController> uiRef_;
};

// The default format writes the shortest decimal that reads back as the same double, so 1.2 stays
// "1.2" and options survive the trip through text.
std::string Number(double d) { return fmt::format("{}", d); }

}  // namespace

// A single number stands for both ends: "1.4" gives 1.4 and 1.4, while "1.2..1.6" is split at the
// two dots. The outputs are written while parsing, so after a false they may already have changed.
bool ParseSpeedRange(const std::string& text, double& min, double& max, std::string& error) {
  const size_t dots = text.find("..");
  try {
    size_t used = 0;
    if (dots == std::string::npos) {
      min = max = std::stod(text, &used);
      // std::stod stops at the first character it cannot use, so "1.4m" would pass as 1.4;
      // comparing the count with the length rejects it. The exception goes to the handler below,
      // which also receives stod's own for text that is no number or is out of range.
      if (used != text.size()) throw std::invalid_argument("");
    } else {
      const std::string a = text.substr(0, dots);
      const std::string b = text.substr(dots + 2);
      min = std::stod(a, &used);
      if (used != a.size()) throw std::invalid_argument("");
      max = std::stod(b, &used);
      if (used != b.size()) throw std::invalid_argument("");
    }
  } catch (const std::exception&) {
    error = "expected a walking speed MIN..MAX in metres per second, such as 1.2..1.6; got \"" + text + "\"";
    return false;
  }
  // The negated comparisons also refuse NaN, which std::stod accepts as text and which makes every
  // comparison false.
  if (!(min > 0) || !(max <= 10) || min > max) {
    error = "a walking speed lies above 0 and at most 10 m/s, MIN not above MAX; got \"" + text + "\"";
    return false;
  }
  return true;
}

namespace {

// [MIN, MAX] with 0 <= MIN <= MAX <= hi; whole numbers when `whole`.
Span ReadSpan(const Value& v, double hi, bool whole, std::string_view what) {
  const auto& range = v.AsArray();
  const std::string want = fmt::format("{} is [MIN, MAX], {} from 0 to {}, MIN not above MAX; got ", what,
                                       whole ? "whole numbers" : "numbers", hi);
  // Relies on Fail not returning: the next line reads both elements.
  if (range.size() != 2) v.Fail(want + v.ToText());
  Span s{range[0].AsNumber(), range[1].AsNumber()};
  // For whole ranges, a bound that differs from its floor is refused: [0, 1.5] fails, [0, 1]
  // passes.
  const bool fraction = whole && (s.min != std::floor(s.min) || s.max != std::floor(s.max));
  if (!(s.min >= 0) || !(s.max <= hi) || s.min > s.max || fraction) v.Fail(want + v.ToText());
  return s;
}

double ReadNumber(const Value& v, double lo, double hi, std::string_view what) {
  const double d = v.AsNumber();
  // Both limits are allowed, and a NaN fails because the test asks for what is valid.
  if (!(d >= lo && d <= hi)) v.Fail(fmt::format("{} must be {} to {}, got {}", what, lo, hi, v.ToText()));
  return d;
}

std::string SpanText(const Span& s) { return "[" + Number(s.min) + ", " + Number(s.max) + "]"; }

constexpr double kMaxSeconds = 3600;  // no single pause of a player lasts longer

}  // namespace

// Lays the JSON over the model it is given: a key that is present replaces its figure, and "pace"
// is merged member by member, so {"pace": {"legSpread": 0.2}} leaves mean and spread alone. A
// failure partway leaves the figures read before it in place.
void ReadPeopleModel(const Value& v, PeopleModel& m) {
  v.ExpectOnlyKeys({"pace", "reading", "hesitation", "wrongTries", "findTime", "dwell"}, "in a model of people");
  if (const Value* pace = v.Find("pace")) {
    pace->ExpectOnlyKeys({"mean", "spread", "legSpread"}, "in \"pace\"");
    if (const Value* x = pace->Find("mean")) m.paceMean = ReadNumber(*x, 0, 10, "a mean pace in m/s");
    if (const Value* x = pace->Find("spread")) m.paceSpread = ReadNumber(*x, 0, 5, "a pace's spread in m/s");
    if (const Value* x = pace->Find("legSpread")) m.legSpread = ReadNumber(*x, 0, 1, "a leg's spread (a fraction)");
  }
  if (const Value* x = v.Find("reading")) m.reading = ReadSpan(*x, kMaxSeconds, false, "reading");
  if (const Value* x = v.Find("hesitation")) m.hesitation = ReadSpan(*x, kMaxSeconds, false, "hesitation");
  if (const Value* x = v.Find("wrongTries")) m.wrongTries = ReadSpan(*x, 100, true, "wrongTries");
  if (const Value* x = v.Find("findTime")) m.findTime = ReadSpan(*x, kMaxSeconds, false, "findTime");
  if (const Value* x = v.Find("dwell")) m.dwell = ReadSpan(*x, kMaxSeconds, false, "dwell");
}

// The keys must be those that ReadPeopleModel accepts, since it refuses unknown ones; a new figure
// has to be added in both places.
std::string PeopleModelText(const PeopleModel& m) {
  return "{\"pace\": {\"mean\": " + Number(m.paceMean) + ", \"spread\": " + Number(m.paceSpread) +
         ", \"legSpread\": " + Number(m.legSpread) + "}, \"reading\": " + SpanText(m.reading) +
         ", \"hesitation\": " + SpanText(m.hesitation) + ", \"wrongTries\": " + SpanText(m.wrongTries) +
         ", \"findTime\": " + SpanText(m.findTime) + ", \"dwell\": " + SpanText(m.dwell) + "}";
}

std::string AutopilotScenarioText(const AutopilotOptions& o) {
  std::string args = "\"speed\": [" + Number(o.speedMin) + ", " + Number(o.speedMax) +
                     "], \"noise\": " + Number(o.noise) + ", \"wrong\": " + std::to_string(o.wrongTries);
  // Left out when unset, so the step falls back on the device's seed when it runs. The model of
  // people is likewise written only if it differs from the defaults.
  if (o.seed) args += ", \"seed\": " + std::to_string(*o.seed);
  if (!(o.people == PeopleModel{})) args += ", \"people\": " + PeopleModelText(o.people);
  return "{\"description\": \"The tour played by the autopilot\", \"steps\": [{\"autopilot\": {" + args + "}}]}";
}

void RegisterAutopilotSteps(StepRegistry& r) {
  r.Add("autopilot", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    AutopilotOptions o;
    // A plain true skips this block and plays with the defaults; false or any other kind of value
    // is refused below. Within an object every key is optional and unknown keys are errors.
    if (a.IsObject()) {
      a.ExpectOnlyKeys({"speed", "noise", "wrong", "seed", "people"}, "in step \"autopilot\"");
      if (const Value* p = a.Find("people")) ReadPeopleModel(*p, o.people);
      if (const Value* s = a.Find("speed")) {
        const auto& range = s->AsArray();
        if (range.size() != 2) s->Fail("expected a walking speed [MIN, MAX] in metres per second");
        o.speedMin = range[0].AsNumber();
        o.speedMax = range[1].AsNumber();
        // The same limits as in ParseSpeedRange, tested again because a scenario can be written by
        // hand. DrawPace and BeginLeg need MIN not above MAX for their clamps.
        if (!(o.speedMin > 0) || !(o.speedMax <= 10) || o.speedMin > o.speedMax) {
          s->Fail("a walking speed lies above 0 and at most 10 m/s, MIN not above MAX; got " + s->ToText());
        }
      }
      if (const Value* n = a.Find("noise")) {
        o.noise = n->AsNumber();
        if (!(o.noise >= 0) || o.noise > 1000) n->Fail("noise must be 0 to 1000 metres, got " + n->ToText());
      }
      if (const Value* w = a.Find("wrong")) {
        o.wrongTries = w->AsInt32();
        if (o.wrongTries < 0 || o.wrongTries > 100) w->Fail("wrong tries must be 0 to 100, got " + w->ToText());
      }
      if (const Value* s = a.Find("seed")) {
        const int64_t seed = s->AsInteger();
        if (seed < 0) s->Fail("a seed must be 0 or more");
        o.seed = static_cast<uint64_t>(seed);
      }
    } else if (!(a.IsBool() && a.AsBool())) {
      a.Fail("expected true or {\"speed\": [MIN, MAX], \"noise\": M, \"wrong\": N, \"seed\": S, \"people\": {...}}");
    }
    return std::make_unique<AutopilotStep>(o);
  });
}

}  // namespace rada
