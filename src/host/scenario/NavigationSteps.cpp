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
#include "host/loader/Json.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/GameEventHandler.h"
#include "tour/Location.h"

namespace rada {

namespace {

using json::Value;

constexpr double kWalkingSpeed = 1.4;  // metres per second, an unhurried walk
constexpr double kMinSpeed = 0.1;      // metres per second; below this a walk would never end
constexpr double kMaxSpeed = 1000;     // metres per second; beyond this a "walk" is a typo
constexpr double kMaxLeg = 100000;     // metres; a longer walk leg is a mistyped or swapped point

using json::Quoted;

std::string Number(double d) {
  std::ostringstream out;
  out << d;
  return out.str();
}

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
  if (!(std::abs(p.lat) <= 90)) v.Fail("latitude must be from -90 to 90 degrees, got " + v.ToText());
  if (!(std::abs(p.lon) <= 180)) v.Fail("longitude must be from -180 to 180 degrees, got " + v.ToText());
  return p;
}

Vec2 ReadScreenPoint(const Value& v) {
  const auto& a = v.AsArray();
  if (a.size() != 2) v.Fail("expected a screen point [x, y] in pixels, got " + v.ToText());
  const Vec2 p(a[0].AsFloat(), a[1].AsFloat());
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) v.Fail("expected a screen point [x, y] in pixels");
  return p;
}

double ReadNonNegative(const Value& v, std::string_view what) {
  const double d = v.AsNumber();
  if (!(d >= 0) || d > 1e7) v.Fail(std::string(what) + " must be 0 or more, got " + v.ToText());
  return d;
}

// A walking or replay speed, from kMinSpeed to kMaxSpeed metres per second.
double ReadSpeed(const Value& v) {
  const double d = v.AsNumber();
  if (!(d >= kMinSpeed) || d > kMaxSpeed) {
    v.Fail("speed (metres per second) must be from " + Number(kMinSpeed) + " to " + Number(kMaxSpeed) + ", got " +
           v.ToText());
  }
  return d;
}

std::string PointText(LatLon p) { return "[" + Number(p.lat) + ", " + Number(p.lon) + "]"; }

// False, with the session failed, when a leg of the route is longer than kMaxLeg.
bool LegsWithinReach(Session& s, const std::vector<LatLon>& route) {
  for (size_t i = 1; i < route.size(); ++i) {
    const double m = Metres(route[i - 1], route[i]);
    if (m <= kMaxLeg) continue;
    s.Fail("the walk from " + PointText(route[i - 1]) + " to " + PointText(route[i]) + " is " +
           Number(std::round(m / 1000)) + " km long; a leg may be at most " + Number(kMaxLeg / 1000) +
           " km (are latitude and longitude swapped?)");
    return false;
  }
  return true;
}

bool RequireRunning(Session& s) {
  if (s.running()) return true;
  s.Fail("the application is not running (start it first)");
  return false;
}

LocationSelection ReadStation(const Value& v) {
  const std::string& name = v.AsString();
  const auto names = EnumNames<LocationSelection>::Get();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<LocationSelection>(i);
  }
  std::string all;
  for (const auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
  v.Fail("no station " + Quoted(name) + "; the stations are " + all);
}

// The station's live coordinate list (waypoints cleared to (0, 0) as the game passes them).
Coordinates FindStation(Scene& scene, LocationSelection station) {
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
    gps.SetPlayerPosition(p_.lat, p_.lon);
    gps.DeliverNow();
    return true;
  }

 private:
  LatLon p_;
};

// ---- walk and gpx: the player moves along a timed path ----

// A path with the second at which the player passes each point.
struct TimedPath {
  std::vector<LatLon> points;
  std::vector<double> at;  // seconds from the start, never decreasing

  LatLon Where(double t) const {
    if (t <= at.front()) return points.front();
    if (t >= at.back()) return points.back();
    const size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), t) - at.begin());
    const double span = at[i] - at[i - 1];
    const double f = span > 0 ? (t - at[i - 1]) / span : 1;
    return LatLon{points[i - 1].lat + (points[i].lat - points[i - 1].lat) * f,
                  points[i - 1].lon + (points[i].lon - points[i - 1].lon) * f};
  }
};

TimedPath AtSpeed(std::vector<LatLon> points, double speed) {
  TimedPath path;
  double t = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) t += Metres(points[i - 1], points[i]) / speed;
    path.at.push_back(t);
  }
  path.points = std::move(points);
  return path;
}

// Runs a path on the session's clock, moving the device's player each frame; the GPS model
// reports fixes from that as a phone would.
class PathRunner {
 public:
  void Begin(Session& s, TimedPath path) {
    path_ = std::move(path);
    start_ = s.time();
  }
  bool begun() const { return start_ >= 0; }
  // True once the end of the path is reached.
  bool Advance(Session& s, double rate = 1) {
    // The position for the coming frame: where the player is when the frame's time has passed.
    const double t = (s.time() - start_ + s.frameTime()) * rate;
    const LatLon p = path_.Where(t);
    s.device().location.SetPlayerPosition(p.lat, p.lon);
    return t >= path_.at.back();
  }

 private:
  TimedPath path_;
  double start_ = -1;
};

class WalkStep final : public ScenarioStep {
 public:
  enum class Target { Points, Station, NextPoint };
  WalkStep(Target target, LocationSelection station, std::vector<LatLon> points, double speed)
      : target_(target), station_(station), points_(std::move(points)), speed_(speed) {}

  bool Tick(Session& s) override {
    if (!runner_.begun()) {
      if (!RequireRunning(s)) return true;
      const SimLocationService& gps = s.device().location;
      std::vector<LatLon> route{LatLon{gps.playerLatitude(), gps.playerLongitude()}};
      if (!AppendTarget(s, route) || !LegsWithinReach(s, route)) return true;
      runner_.Begin(s, AtSpeed(std::move(route), speed_));
    }
    return runner_.Advance(s);
  }

 private:
  bool AppendTarget(Session& s, std::vector<LatLon>& route) {
    if (target_ == Target::Points) {
      route.insert(route.end(), points_.begin(), points_.end());
      return true;
    }
    const Coordinates c = FindStation(s.scene(), station_);
    if (!c || c->empty()) {
      s.Fail("the scene's station table has no coordinates for " + ToString(station_));
      return false;
    }
    for (const Vec2 p : *c) {
      if (glm::dot(p, p) < 1e-10f) continue;  // passed already
      route.push_back(LatLon{p.x, p.y});
      if (target_ == Target::NextPoint) return true;
    }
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
  if ((to == nullptr) == (points == nullptr)) a.Fail("step \"walk\" needs either \"to\" (a station) or \"points\"");
  if (points != nullptr) {
    if (a.Find("next")) a.Get("next").Fail("\"next\" goes with \"to\", not with \"points\"");
    std::vector<LatLon> list;
    for (const Value& p : points->AsArray()) list.push_back(ReadPoint(p));
    if (list.empty()) points->Fail("expected at least one point");
    return std::make_unique<WalkStep>(WalkStep::Target::Points, LocationSelection::Algus, std::move(list), speed);
  }
  const bool next = a.Find("next") != nullptr && a.Get("next").AsBool();
  return std::make_unique<WalkStep>(next ? WalkStep::Target::NextPoint : WalkStep::Target::Station, ReadStation(*to),
                                    std::vector<LatLon>{}, speed);
}

class GpxStep final : public ScenarioStep {
 public:
  GpxStep(TimedPath path, double rate) : path_(std::move(path)), rate_(rate) {}
  bool Tick(Session& s) override {
    if (!runner_.begun()) runner_.Begin(s, path_);
    return runner_.Advance(s, rate_);
  }

 private:
  TimedPath path_;
  double rate_;
  PathRunner runner_;
};

std::unique_ptr<ScenarioStep> MakeGpx(const StepSource& src) {
  const Value& a = src.argument;
  std::string file;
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
  const std::filesystem::path path =
      std::filesystem::path(file).is_absolute() ? std::filesystem::path(file) : src.directory / file;
  GpxTrack track;
  try {
    track = ReadGpx(path);
  } catch (const GpxReadError& e) {
    // A file that cannot be read is named with the step that asked for it.
    a.Fail(std::string("step \"gpx\": ") + e.what());
  }
  if (segment) {
    track = track.Segment(*segment);
    if (track.points.empty()) {
      a.Get("segment").Fail(path.string() + " has no track points in segment " + std::to_string(*segment));
    }
  }

  // Moved as a whole, so that a track recorded elsewhere is walked in the village.
  if (start) track = track.MovedTo(start->lat, start->lon);
  TimedPath timed;
  for (const GpxPoint& p : track.points) timed.points.push_back(LatLon{p.latitude, p.longitude});
  if (const GpxPoint* stop = track.FirstUnusableTime()) {
    const bool backwards = stop != &track.points.front() && stop->time && *stop->time < *(stop - 1)->time;
    std::cerr << "rada: warning: " << track.file << ":" << stop->line << ": "
              << (!stop->time ? "the track point has no timestamp"
                  : backwards ? "the track's time goes backwards at this point"
                              : "the track's last point is no later than its first")
              << "; it is replayed at " << speed << " m/s\n";
    timed = AtSpeed(std::move(timed.points), speed);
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
  return std::make_unique<DeviceStep>(
      [meters, seed](Device& d) { d.location.SetNoise(static_cast<float>(meters), seed.value_or(d.seed())); });
}

std::unique_ptr<ScenarioStep> MakeHeading(const StepSource& src) {
  const Value& a = src.argument;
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
    const std::string want = show_ ? "[true]" : "[false]";
    for (const auto& o : s.scene().objects()) {
      Button* b = o->GetComponent<Button>();
      if (b == nullptr || !o->activeInHierarchy() || !b->enabled() || !b->interactable) continue;
      for (const ButtonBinding& binding : b->onClick) {
        std::string args;
        for (char c : binding.args) {
          if (!std::isspace(static_cast<unsigned char>(c))) args += c;
        }
        if (binding.method != "ToggleMapWrapper" || args != want) continue;
        Ref<Button> ref(b);
        s.scene().PostPress([ref] {
          if (Button* button = ref.get()) button->OnPointerClick();
        });
        return true;
      }
    }
    s.Fail(std::string("no shown button ") + (show_ ? "opens" : "closes") + " the map window (ToggleMapWrapper(" +
           (show_ ? "true" : "false") + "))");
    return true;
  }

 private:
  bool show_;
};

Vec2 ScreenCentre(Session& s) {
  const SimScreen& screen = s.device().screen;
  return Vec2(static_cast<float>(screen.width()) / 2, static_cast<float>(screen.height()) / 2);
}

int FramesFor(Session& s, double seconds) {
  return std::max(1, static_cast<int>(std::lround(seconds / s.frameTime())));
}

// Two fingers spread from one distance to another about a centre, then lift.
class PinchStep final : public ScenarioStep {
 public:
  PinchStep(float from, float to, double seconds, std::optional<Vec2> at)
      : from_(from), to_(to), seconds_(seconds), at_(at) {}
  bool Tick(Session& s) override {
    if (frame_ == 0 && !RequireRunning(s)) return true;
    const int frames = FramesFor(s, seconds_);
    const Vec2 centre = at_.value_or(ScreenCentre(s));
    if (frame_ > frames + 1) return true;
    const float f = std::min(1.0f, static_cast<float>(frame_) / static_cast<float>(frames));
    const float spread = from_ + (to_ - from_) * f;
    const TouchPhase phase =
        frame_ == 0 ? TouchPhase::Began : (frame_ > frames ? TouchPhase::Ended : TouchPhase::Moved);
    s.device().input.SetTouches(
        {Touch{0, centre - Vec2(spread / 2, 0), phase, {}}, Touch{1, centre + Vec2(spread / 2, 0), phase, {}}});
    ++frame_;
    return false;
  }

 private:
  float from_, to_;
  double seconds_;
  std::optional<Vec2> at_;
  int frame_ = 0;
};

class WheelStep final : public ScenarioStep {
 public:
  WheelStep(float delta, std::optional<Vec2> at) : delta_(delta), at_(at) {}
  bool Tick(Session& s) override {
    if (done_) return true;
    if (!RequireRunning(s)) return true;
    s.device().input.SetMousePosition(at_.value_or(ScreenCentre(s)));
    s.device().input.SetScroll(delta_);
    done_ = true;
    return false;  // the wheel turns during the coming frame
  }

 private:
  float delta_;
  std::optional<Vec2> at_;
  bool done_ = false;
};

// The topmost shown scroll view whose rectangle holds the screen point.
ScrollRect* ScrollViewAt(Scene& scene, Vec2 screen) {
  ScrollRect* found = nullptr;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      auto* view = dynamic_cast<ScrollRect*>(c.get());
      if (view == nullptr || !view->enabled()) continue;
      const RectTransform* rect = view->viewport ? view->viewport.get() : o->GetComponent<RectTransform>();
      if (rect == nullptr) continue;
      Vec2 local;
      if (!ScreenPointToLocalPointInRectangle(*rect, screen, local)) continue;
      const Rect r = rect->rect();
      if (local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height) found = view;
    }
  }
  return found;
}

// One finger drags across the screen; the scroll view under it gets the drag.
class DragStep final : public ScenarioStep {
 public:
  DragStep(Vec2 from, Vec2 to, double seconds) : from_(from), to_(to), seconds_(seconds) {}
  bool Tick(Session& s) override {
    if (frame_ == 0) {
      if (!RequireRunning(s)) return true;
      view_ = ScrollViewAt(s.scene(), from_);
    }
    const int frames = FramesFor(s, seconds_);
    if (frame_ > frames + 1) return true;
    const float f = std::min(1.0f, static_cast<float>(frame_) / static_cast<float>(frames));
    const Vec2 p = from_ + (to_ - from_) * f;
    const TouchPhase phase =
        frame_ == 0 ? TouchPhase::Began : (frame_ > frames ? TouchPhase::Ended : TouchPhase::Moved);
    s.device().input.SetTouches({Touch{0, p, phase, {}}});
    const Ref<ScrollRect> view = view_;
    const int frame = frame_;
    s.scene().PostEvent([view, p, frame, frames] {
      ScrollRect* v = view.get();
      if (v == nullptr) return;
      if (frame == 0) v->OnBeginDrag(p);
      if (frame > 0 && frame <= frames) v->OnDrag(p);
      if (frame > frames) v->OnEndDrag(p);
    });
    ++frame_;
    return false;
  }

 private:
  Vec2 from_, to_;
  double seconds_;
  Ref<ScrollRect> view_;
  int frame_ = 0;
};

double ReadSeconds(const Value& a, double fallback) {
  return a.Find("seconds") ? ReadNonNegative(a.Get("seconds"), "seconds") : fallback;
}

}  // namespace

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
