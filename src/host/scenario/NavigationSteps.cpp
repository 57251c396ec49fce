// The scenario steps of the outdoor world: where the player walks, what the GPS and compass
// report, and the player's fingers on the map (gps, walk, gpx, noise, heading, location, map,
// pinch, wheel, drag).

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/device/Device.h"
#include "host/device/Geo.h"
#include "host/device/Gpx.h"
#include "host/scenario/FingerGesture.h"
#include "host/scenario/Hud.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/Json.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/GameEventHandler.h"
#include "tour/Location.h"

namespace rada {

namespace {

using json::Value;

// Used when a walk names no speed, and for a gpx track whose times cannot be used unless that step
// gives its own.
constexpr double kWalkingSpeed = 1.4;  // metres per second, an unhurried walk
constexpr double kMinSpeed = 0.1;      // metres per second; below this a walk would never end
constexpr double kMaxSpeed = 1000;     // metres per second; beyond this a "walk" is a typo
constexpr double kMaxLeg = 100000;     // metres; a longer walk leg is a mistyped or swapped point

using json::Quoted;

// Streams with the default precision of six significant digits, so 0.1 reads "0.1" where
// std::to_string would give "0.100000". It serves messages only: a latitude of 48.123456 comes out
// as 48.1235.
std::string Number(double d) {
  std::ostringstream out;
  out << d;
  return out.str();
}

// Both spellings of a point end in the same range checks, and every failure is raised on the value
// itself, so the message carries its place in the scenario.
LatLon ReadPoint(const Value& v) {
  LatLon p;
  if (v.IsArray()) {
    const auto& a = v.AsArray();
    if (a.size() != 2) v.Fail("expected a point [latitude, longitude], got " + v.ToText());
    p.lat = a[0].AsNumber();
    p.lon = a[1].AsNumber();
  } else if (v.IsObject()) {
    v.ExpectOnlyKeys({"lat", "lon"}, "in a point");
    p.lat = v.Get("lat").AsNumber();
    p.lon = v.Get("lon").AsNumber();
  } else {
    v.Fail("expected a point [latitude, longitude] or {\"lat\": ..., \"lon\": ...}, got " +
           std::string(json::TypeName(v.type())));
  }
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too. A swapped pair such as [120, 45] stops here because of the latitude 120, but [14, 50]
  // passes; only the length check on a walk's legs can catch that one.
  if (!(std::abs(p.lat) <= 90)) v.Fail("latitude must be from -90 to 90 degrees, got " + v.ToText());
  if (!(std::abs(p.lon) <= 180)) v.Fail("longitude must be from -180 to 180 degrees, got " + v.ToText());
  return p;
}

// The point stays in layout pixels here. The steps convert it with Hud::FromLayout on their first
// tick, because the canvas is known only once the scene runs.
Vec2 ReadScreenPoint(const Value& v) {
  const auto& a = v.AsArray();
  if (a.size() != 2) v.Fail("expected a screen point [x, y] in pixels, got " + v.ToText());
  const Vec2 p(a[0].AsFloat(), a[1].AsFloat());
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) v.Fail("expected a screen point [x, y] in pixels");
  return p;
}

// Accepts 0 to 1e7, both included, and refuses NaN through the negated test. Distances, pixels and
// durations share it, so `what` has to name the quantity and its unit for the message.
double ReadNonNegative(const Value& v, std::string_view what) {
  const double d = v.AsNumber();
  if (!(d >= 0) || d > 1e7) v.Fail(std::string(what) + " must be 0 or more, got " + v.ToText());
  return d;
}

// A walking or replay speed, from kMinSpeed to kMaxSpeed metres per second.
double ReadSpeed(const Value& v) {
  const double d = v.AsNumber();
  // Both limits are allowed values. At the lowest speed, 0.1 m/s, a leg of 100 m already takes
  // 1000 seconds of session time.
  if (!(d >= kMinSpeed) || d > kMaxSpeed) {
    v.Fail("speed (metres per second) must be from " + Number(kMinSpeed) + " to " + Number(kMaxSpeed) + ", got " +
           v.ToText());
  }
  return d;
}

std::string PointText(LatLon p) { return "[" + Number(p.lat) + ", " + Number(p.lon) + "]"; }

// False, with the session failed, when a leg of the route is longer than kMaxLeg.
bool LegsWithinReach(Session& s, const std::vector<LatLon>& route) {
  // Starts at the second point, so a route of one point has no leg and passes. A walk's first leg
  // starts at the player's position, which is why this runs when the walk begins and not while the
  // scenario is parsed.
  for (size_t i = 1; i < route.size(); ++i) {
    const double m = Metres(route[i - 1], route[i]);
    if (m <= kMaxLeg) continue;
    // The length is rounded to whole kilometres: 250400 m is reported as 250 km, against a limit
    // of 100 km.
    s.Fail("the walk from " + PointText(route[i - 1]) + " to " + PointText(route[i]) + " is " +
           Number(std::round(m / 1000)) + " km long; a leg may be at most " + Number(kMaxLeg / 1000) +
           " km (are latitude and longitude swapped?)");
    return false;
  }
  return true;
}

// Records the failure on the session and leaves ending the step to the caller, whose Tick returns
// true after a false from here.
bool RequireRunning(Session& s) {
  if (s.running()) return true;
  s.Fail("the application is not running (start it first)");
  return false;
}

// Any identifier a tour may give; whether the scene has it is for `rada check` and the walk.
LocationSelection ReadStation(const Value& v) {
  const std::string& name = v.AsString();
  if (name.empty()) v.Fail("a station's identifier is not empty");
  return LocationSelection{name};
}

// The station's live coordinate list (waypoints cleared to (0, 0) as the game passes them).
Coordinates FindStation(Scene& scene, LocationSelection station) {
  // The first match in scene order wins, whether or not its object is active. Null means that no
  // handler lists the station, and callers must test for it before reading the list.
  for (const auto& o : scene.objects()) {
    const GameEventHandler* h = o->GetComponent<GameEventHandler>();
    if (h == nullptr) continue;
    for (const LocationAR& l : h->_locationMap) {
      if (l.location.locationSelection == station) return l.location.coordinates;
    }
  }
  return nullptr;
}

// ---- gps ----

class GpsStep final : public ScenarioStep {
 public:
  explicit GpsStep(LatLon p) : p_(p) {}
  bool Tick(Session& s) override {
    SimLocationService& gps = s.device().location;
    // The position has to be set before the delivery, so that the fix sent at once is of the new
    // place. Nothing here needs a running application, so a scenario can place the player before
    // the start.
    gps.SetPlayerPosition(p_.lat, p_.lon);
    gps.DeliverNow();
    return true;
  }

 private:
  LatLon p_;
};

// ---- walk and gpx: the player moves along a timed path ----

// Runs a path on the session's clock, moving the device's player each frame; the GPS model
// reports fixes from that as a phone would.
class PathRunner {
 public:
  void Begin(Session& s, TimedPath path) {
    path_ = std::move(path);
    // Path times count from this moment on the session's clock, so the step's wait for its turn
    // does not shorten the path.
    start_ = s.time();
  }
  bool begun() const { return start_ >= 0; }
  // True once the end of the path is reached.
  bool Advance(Session& s, double rate = 1) {
    // The position for the coming frame: where the player is when the frame's time has passed.
    const double t = (s.time() - start_ + s.frameTime()) * rate;
    // `t` is path time: session time since Begin, including the coming frame, multiplied by the
    // rate.
    const LatLon p = path_.Where(t);
    s.device().location.SetPlayerPosition(p.lat, p.lon);
    // The path must have at least one time. For a path of 10 s at rate 2 with frames of 0.5 s, the
    // end is reached when 4.5 s have passed: (4.5 + 0.5) * 2 = 10.
    return t >= path_.at.back();
  }

 private:
  TimedPath path_;
  // Negative means not begun. Begin puts the session's time here, so begun() relies on that time
  // being 0 or more.
  double start_ = -1;
};

// The route is built on the first tick, because it depends on where the player then stands and on
// which waypoints the game has cleared by then. Later ticks only move the player along it.
class WalkStep final : public ScenarioStep {
 public:
  // Points walks the list from the scenario, Station walks every waypoint still to be passed, and
  // NextPoint stops at the first of those.
  enum class Target { Points, Station, NextPoint };
  WalkStep(Target target, LocationSelection station, std::vector<LatLon> points, double speed)
      : target_(target), station_(station), points_(std::move(points)), speed_(speed) {}

  bool Tick(Session& s) override {
    if (!runner_.begun()) {
      if (!RequireRunning(s)) return true;
      const SimLocationService& gps = s.device().location;
      // The player's current position is the first point, so the walk sets off from there without
      // a jump, and the first leg is measured like the others.
      std::vector<LatLon> route{LatLon{gps.playerLatitude(), gps.playerLongitude()}};
      // The order matters: AppendTarget fills the route that LegsWithinReach measures. Each of
      // them has already failed the session when it returns false, so returning true just ends the
      // step.
      if (!AppendTarget(s, route) || !LegsWithinReach(s, route)) return true;
      runner_.Begin(s, TimedPath::AtSpeed(std::move(route), speed_));
    }
    return runner_.Advance(s);
  }

 private:
  bool AppendTarget(Session& s, std::vector<LatLon>& route) {
    if (target_ == Target::Points) {
      route.insert(route.end(), points_.begin(), points_.end());
      return true;
    }
    // The live list is read once. Its waypoints are copied into the route, so those the game
    // clears during the walk do not change the way.
    const Coordinates c = FindStation(s.scene(), station_);
    if (!c || c->empty()) {
      s.Fail("the scene's station table has no coordinates for " + ToString(station_));
      return false;
    }
    for (const Vec2 p : *c) {
      // A squared length below 1e-10 is a point within 0.00001 degrees of (0, 0), the mark of a
      // cleared waypoint. A real one such as (50, 14) gives 2500 + 196 = 2696 and is kept; x is
      // the latitude and y the longitude.
      if (glm::dot(p, p) < 1e-10f) continue;  // passed already
      route.push_back(LatLon{p.x, p.y});
      if (target_ == Target::NextPoint) return true;
    }
    // Only the player's own position is in the route, so no waypoint was added. This covers
    // NextPoint too, which would have returned from the loop had it found one.
    if (route.size() == 1) {
      s.Fail("every point of " + ToString(station_) + " has been passed; there is nowhere to walk to");
      return false;
    }
    return true;
  }

  Target target_;
  LocationSelection station_;
  std::vector<LatLon> points_;
  double speed_;
  PathRunner runner_;
};

std::unique_ptr<ScenarioStep> MakeWalk(const StepSource& src) {
  const Value& a = src.argument;
  a.ExpectOnlyKeys({"to", "next", "points", "speed"}, "in step \"walk\"");
  const double speed = a.Find("speed") ? ReadSpeed(a.Get("speed")) : kWalkingSpeed;
  const Value* to = a.Find("to");
  const Value* points = a.Find("points");
  // The two null tests are equal when both keys are given or neither is, so this one comparison
  // refuses both cases.
  if ((to == nullptr) == (points == nullptr)) a.Fail("step \"walk\" needs either \"to\" (a station) or \"points\"");
  if (points != nullptr) {
    if (a.Find("next")) a.Get("next").Fail("\"next\" goes with \"to\", not with \"points\"");
    std::vector<LatLon> list;
    for (const Value& p : points->AsArray()) list.push_back(ReadPoint(p));
    if (list.empty()) points->Fail("expected at least one point");
    // The station is only a filler here: for Points, AppendTarget returns before it reads
    // station_.
    return std::make_unique<WalkStep>(WalkStep::Target::Points, LocationSelection::Algus, std::move(list), speed);
  }
  // "next": false means the same as leaving it out: the walk goes through all the remaining
  // waypoints.
  const bool next = a.Find("next") != nullptr && a.Get("next").AsBool();
  return std::make_unique<WalkStep>(next ? WalkStep::Target::NextPoint : WalkStep::Target::Station, ReadStation(*to),
                                    std::vector<LatLon>{}, speed);
}

class GpxStep final : public ScenarioStep {
 public:
  GpxStep(TimedPath path, double rate) : path_(std::move(path)), rate_(rate) {}
  // Unlike a walk, a replay starts at the track's own first point wherever the player was, and it
  // does not ask for a running application.
  bool Tick(Session& s) override {
    if (!runner_.begun()) runner_.Begin(s, path_);
    return runner_.Advance(s, rate_);
  }

 private:
  TimedPath path_;
  double rate_;
  PathRunner runner_;
};

// The track is read, cut, moved and timed while the scenario is parsed, so a bad file or segment
// is reported before any step runs. A bare string is the file name with the defaults for all else.
std::unique_ptr<ScenarioStep> MakeGpx(const StepSource& src) {
  const Value& a = src.argument;
  std::string file;
  // Multiplies the path's clock: with 10, a recording of 600 s is replayed in 60 s of session
  // time.
  double speedup = 1;
  double speed = kWalkingSpeed;
  std::optional<LatLon> start;
  std::optional<int> segment;
  if (a.IsString()) {
    file = a.AsString();
  } else {
    a.ExpectOnlyKeys({"file", "speedup", "speed", "start", "segment"}, "in step \"gpx\"");
    file = a.Get("file").AsString();
    if (const Value* v = a.Find("speedup")) {
      // A replay far slower than the recording would never end.
      speedup = v->AsNumber();
      if (!(speedup >= 0.01) || speedup > 1e4) v->Fail("speedup must be from 0.01 to 10000, got " + v->ToText());
    }
    if (a.Find("speed")) speed = ReadSpeed(a.Get("speed"));
    if (a.Find("start")) start = ReadPoint(a.Get("start"));
    if (const Value* n = a.Find("segment")) {
      segment = n->AsInt32();
      if (*segment < 1) n->Fail("segment counts from 1, got " + n->ToText());
    }
  }
  // A relative name is resolved against the scenario's directory, not the process's working
  // directory, so a scenario finds its tracks wherever it is run from.
  const std::filesystem::path path =
      std::filesystem::path(file).is_absolute() ? std::filesystem::path(file) : src.directory / file;
  GpxTrack track;
  try {
    track = ReadGpx(path);
  } catch (const GpxReadError& e) {
    // A file that cannot be read is named with the step that asked for it.
    a.Fail(std::string("step \"gpx\": ") + e.what());
  }
  // Cut before the move and the time check, so that both see the chosen segment alone and unusable
  // times elsewhere in the file do not matter.
  if (segment) {
    track = track.Segment(*segment);
    // Must be refused here: the code below takes the front of the points, and the runner takes the
    // last of the path's times.
    if (track.points.empty()) {
      a.Get("segment").Fail(path.string() + " has no track points in segment " + std::to_string(*segment));
    }
  }

  // Moved as a whole, so that a track recorded elsewhere is walked in the village.
  if (start) track = track.MovedTo(start->lat, start->lon);
  TimedPath timed;
  for (const GpxPoint& p : track.points) timed.points.push_back(LatLon{p.latitude, p.longitude});
  // Null means that the recorded times can be used as they are. A single unusable one makes the
  // whole track run at a constant speed, with a warning instead of a failure.
  if (const GpxPoint* stop = track.FirstUnusableTime()) {
    // `stop` points into track.points, so stop - 1 is the point before it, and the test against
    // the front keeps that inside the list. The earlier point has a time, since `stop` is the
    // first unusable one. When neither this nor a missing time applies, the track as a whole takes
    // no time.
    const bool backwards = stop != &track.points.front() && stop->time && *stop->time < *(stop - 1)->time;
    std::cerr << "rada: warning: " << track.file << ":" << stop->line << ": "
              << (!stop->time ? "the track point has no timestamp"
                  : backwards ? "the track's time goes backwards at this point"
                              : "the track's last point is no later than its first")
              << "; it is replayed at " << speed << " m/s\n";
    timed = TimedPath::AtSpeed(std::move(timed.points), speed);
    // The times now come from `speed`, so the factor meant for the recorded times is dropped: 140
    // m at 1.4 m/s takes 100 s whatever speedup was given.
    speedup = 1;
  } else {
    timed.at = track.Offsets();
  }
  return std::make_unique<GpxStep>(std::move(timed), speedup);
}

// ---- noise, heading, location ----

class DeviceStep final : public ScenarioStep {
 public:
  explicit DeviceStep(std::function<void(Device&)> apply) : apply_(std::move(apply)) {}
  // The arguments were checked when the step was made; only the change to the device waits for the
  // step's turn. It takes one tick and no running application.
  bool Tick(Session& s) override {
    apply_(s.device());
    return true;
  }

 private:
  std::function<void(Device&)> apply_;
};

std::unique_ptr<ScenarioStep> MakeNoise(const StepSource& src) {
  const Value& a = src.argument;
  double meters = 0;
  std::optional<uint64_t> seed;
  if (a.IsNumber()) {
    meters = ReadNonNegative(a, "noise (metres)");
  } else {
    a.ExpectOnlyKeys({"meters", "seed"}, "in step \"noise\"");
    meters = ReadNonNegative(a.Get("meters"), "noise (metres)");
    if (a.Find("seed")) {
      const int64_t s = a.Get("seed").AsInteger();
      if (s < 0) a.Get("seed").Fail("a seed must be 0 or more");
      seed = static_cast<uint64_t>(s);
    }
  }
  // Without a seed in the scenario, the device's own is used, and it is looked up when the step
  // runs because no device is at hand while parsing.
  return std::make_unique<DeviceStep>(
      [meters, seed](Device& d) { d.location.SetNoise(static_cast<float>(meters), seed.value_or(d.seed())); });
}

std::unique_ptr<ScenarioStep> MakeHeading(const StepSource& src) {
  const Value& a = src.argument;
  // Each value stays empty unless given, so that setting the heading leaves the accuracy alone and
  // the other way round.
  std::optional<float> degrees;
  std::optional<float> accuracy;
  if (a.IsNumber()) {
    degrees = a.AsFloat();
  } else {
    a.ExpectOnlyKeys({"degrees", "accuracy"}, "in step \"heading\"");
    if (a.Find("degrees")) degrees = a.Get("degrees").AsFloat();
    if (a.Find("accuracy")) accuracy = a.Get("accuracy").AsFloat();
    if (!degrees && !accuracy) a.Fail("step \"heading\" needs \"degrees\" or \"accuracy\"");
  }
  return std::make_unique<DeviceStep>([degrees, accuracy](Device& d) {
    if (degrees) d.compass.SetHeading(NormalizeAngle(*degrees));
    if (accuracy) d.compass.SetAccuracy(*accuracy);
  });
}

std::unique_ptr<ScenarioStep> MakeLocation(const StepSource& src) {
  const Value& a = src.argument;
  std::optional<bool> enabled;
  std::optional<double> startup;
  std::optional<bool> fail;
  if (a.IsBool()) {
    enabled = a.AsBool();
  } else {
    a.ExpectOnlyKeys({"enabled", "startup", "fail"}, "in step \"location\"");
    if (a.Find("enabled")) enabled = a.Get("enabled").AsBool();
    if (a.Find("startup")) startup = ReadNonNegative(a.Get("startup"), "startup (seconds)");
    if (a.Find("fail")) fail = a.Get("fail").AsBool();
    if (!enabled && !startup && !fail) a.Fail("step \"location\" needs \"enabled\", \"startup\" or \"fail\"");
  }
  return std::make_unique<DeviceStep>([enabled, startup, fail](Device& d) {
    // SetStartup takes both values at once, so naming one resets the other: {"fail": true} also
    // sets the startup to 0 s, and {"startup": 5} also turns failing off. It comes before the
    // switch so that the new behaviour is in place when the service is enabled.
    if (startup || fail) d.location.SetStartup(static_cast<float>(startup.value_or(0)), fail.value_or(false));
    if (enabled) d.location.SetUserEnabled(*enabled);
  });
}

// ---- the player's fingers on the map ----

// A tap on the shown button whose binding shows (or hides) the map window.
class MapStep final : public ScenarioStep {
 public:
  explicit MapStep(bool show) : show_(show) {}
  bool Tick(Session& s) override {
    if (!RequireRunning(s)) return true;
    // Opening and closing are bound to the same operation and differ only in the argument, so the
    // argument must be matched as well. The null root searches the whole scene.
    if (Button* b = Hud::ButtonCalling(s.scene(), "ToggleMapWrapper", nullptr, show_ ? "[true]" : "[false]")) {
      Hud::Tap(s.scene(), *b);
      return true;
    }
    s.Fail(std::string("no shown button ") + (show_ ? "opens" : "closes") + " the map window (ToggleMapWrapper(" +
           (show_ ? "true" : "false") + "))");
    return true;
  }

 private:
  bool show_;
};

// Already in pixels of the real screen, so callers must not pass it through Hud::FromLayout as
// they do a scenario's point.
Vec2 ScreenCentre(Session& s) {
  const SimScreen& screen = s.device().screen;
  return Vec2(static_cast<float>(screen.width()) / 2, static_cast<float>(screen.height()) / 2);
}

// Two fingers spread from one distance to another about a centre, then lift.
class PinchStep final : public ScenarioStep {
 public:
  PinchStep(float from, float to, double seconds, std::optional<Vec2> at)
      : from_(from), to_(to), seconds_(seconds), at_(at) {}
  bool Tick(Session& s) override {
    if (!begun_) {
      // Set before the check, so the setup is attempted once only; a failed check ends the step in
      // the same tick.
      begun_ = true;
      if (!RequireRunning(s)) return true;
      const Vec2 centre = at_ ? Hud::FromLayout(s.scene(), *at_) : ScreenCentre(s);
      // The fingers lie on a horizontal line, each half the distance from the centre. With the
      // centre at x = 500, from 100 and to 300, the left one goes from 450 to 350 and the right
      // one from 550 to 650.
      const Vec2 half0(from_ / 2, 0);
      const Vec2 half1(to_ / 2, 0);
      fingers_ = FingerGesture({{centre - half0, centre - half1}, {centre + half0, centre + half1}},
                               FingerGesture::FramesFor(s, seconds_));
    }
    return fingers_.Tick(s);
  }

 private:
  float from_, to_;
  double seconds_;
  std::optional<Vec2> at_;
  bool begun_ = false;
  FingerGesture fingers_;
};

class WheelStep final : public ScenarioStep {
 public:
  WheelStep(float delta, std::optional<Vec2> at) : delta_(delta), at_(at) {}
  bool Tick(Session& s) override {
    // The second tick comes after the frame in which the wheel turned, and only then does the step
    // end.
    if (done_) return true;
    if (!RequireRunning(s)) return true;
    // The pointer is placed along with the scroll, so that the same frame sees the wheel turn over
    // the intended spot.
    s.device().input.SetMousePosition(at_ ? Hud::FromLayout(s.scene(), *at_) : ScreenCentre(s));
    s.device().input.SetScroll(delta_);
    done_ = true;
    return false;  // the wheel turns during the coming frame
  }

 private:
  float delta_;
  std::optional<Vec2> at_;
  bool done_ = false;
};

// One finger drags across the screen; the element under it where it goes down (the map's
// scroll view) gets the drag through the pointer events.
class DragStep final : public ScenarioStep {
 public:
  DragStep(Vec2 from, Vec2 to, double seconds) : from_(from), to_(to), seconds_(seconds) {}
  bool Tick(Session& s) override {
    if (!begun_) {
      begun_ = true;
      if (!RequireRunning(s)) return true;
      // Both ends are converted on the first tick and then stay fixed, even if the canvas changes
      // during the drag.
      finger_ = FingerGesture({{Hud::FromLayout(s.scene(), from_), Hud::FromLayout(s.scene(), to_)}},
                              FingerGesture::FramesFor(s, seconds_));
    }
    return finger_.Tick(s);
  }

 private:
  Vec2 from_, to_;
  double seconds_;
  bool begun_ = false;
  FingerGesture finger_;
};

// The fallback stands in only for a missing key; an explicit 0 is accepted and passed on.
double ReadSeconds(const Value& a, double fallback) {
  return a.Find("seconds") ? ReadNonNegative(a.Get("seconds"), "seconds") : fallback;
}

}  // namespace

// The factories read and check their arguments at once and store plain values in the steps, so
// mistakes in a scenario surface while it is parsed. The "drag" added here is the from/to form;
// RegisterPuzzleSteps adds the one with a piece under the same name.
void RegisterNavigationSteps(StepRegistry& r) {
  r.Add("gps", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    return std::make_unique<GpsStep>(ReadPoint(src.argument));
  });
  r.Add("walk", MakeWalk);
  r.Add("gpx", MakeGpx);
  r.Add("noise", MakeNoise);
  r.Add("heading", MakeHeading);
  r.Add("location", MakeLocation);
  r.Add("map", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (a.IsString()) {
      if (a.AsString() == "show") return std::make_unique<MapStep>(true);
      if (a.AsString() == "hide") return std::make_unique<MapStep>(false);
      a.Fail("expected \"show\" or \"hide\", got " + Quoted(a.AsString()));
    }
    // Besides the two words, a boolean is taken: true shows the map and false hides it.
    return std::make_unique<MapStep>(a.AsBool());
  });
  r.Add("pinch", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    a.ExpectOnlyKeys({"from", "to", "seconds", "at"}, "in step \"pinch\"");
    const auto from = static_cast<float>(ReadNonNegative(a.Get("from"), "from (pixels)"));
    const auto to = static_cast<float>(ReadNonNegative(a.Get("to"), "to (pixels)"));
    std::optional<Vec2> at;
    if (a.Find("at")) at = ReadScreenPoint(a.Get("at"));
    return std::make_unique<PinchStep>(from, to, ReadSeconds(a, 0.5), at);
  });
  r.Add("wheel", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    // A bare number is the scroll amount, and without a point the wheel turns at the centre of the
    // screen.
    if (a.IsNumber()) return std::make_unique<WheelStep>(a.AsFloat(), std::nullopt);
    a.ExpectOnlyKeys({"delta", "at"}, "in step \"wheel\"");
    std::optional<Vec2> at;
    if (a.Find("at")) at = ReadScreenPoint(a.Get("at"));
    return std::make_unique<WheelStep>(a.Get("delta").AsFloat(), at);
  });
  r.Add("drag", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    a.ExpectOnlyKeys({"from", "to", "seconds"}, "in step \"drag\"");
    return std::make_unique<DragStep>(ReadScreenPoint(a.Get("from")), ReadScreenPoint(a.Get("to")),
                                      ReadSeconds(a, 0.5));
  });
}

}  // namespace rada
