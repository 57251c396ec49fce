/*
 * Measures the stations of a loaded scene against each other and the map, and looks up the names a
 * scenario uses, without playing. CheckScene loads a scene and hands it to CheckLoaded, which
 * copies the station table into Station records and runs the far-point, leg and map checks in that
 * order. The first clears a point's usable flag and the other two skip such points, so one wrong
 * coordinate is not reported again by them. CheckScenario loads a scene of its own, applies the
 * scenario's overrides and looks the names up in it.
 */
#include "host/check/TourCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ar/ARImageDetectionManager.h"
#include "host/device/Geo.h"
#include "host/scenario/FieldPath.h"
#include "host/scenario/Hud.h"
#include "host/scenario/Scenario.h"
#include "loader/Json.h"
#include "loader/SceneLoader.h"
#include "navigation/UserPositionController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tour/GameEventHandler.h"

namespace rada {

namespace fs = std::filesystem;
using json::Value;

namespace {

using json::Quoted;

std::string Distance(double m) { return m >= 1000 ? fmt::format("{:.1f} km", m / 1000) : fmt::format("{:.0f} m", m); }

// Scene points are 32-bit floats; printed as such they read as the designer wrote them.
std::string Point(double lat, double lon) {
  // Without the cast a point written as 47.1 would print as 47.099998474121094, its float at
  // double precision.
  return fmt::format("[{}, {}]", static_cast<float>(lat), static_cast<float>(lon));
}

// Every component of type T in the scene and its templates, in scene order.
template <class T>
std::vector<T*> AllOf(const Scene& scene) {
  // Takes at most one T from an object. The pointers are borrowed and hold only while the scene
  // keeps its objects.
  std::vector<T*> out;
  using Objects = std::vector<std::shared_ptr<GameObject>>;
  for (const Objects* list : {&scene.objects(), &scene.templates()}) {
    for (const std::shared_ptr<GameObject>& o : *list) {
      if (T* c = o->GetComponent<T>()) out.push_back(c);
    }
  }
  return out;
}

struct StationPoint {
  std::string where;  // FILE:LINE:COL of the point
  double lat;
  double lon;
  bool usable;  // on the globe and near the others: legs and the map count it
};

// The last entry of points is the station itself; those before it are the waypoints leading there
// from the previous station.
struct Station {
  std::string name;
  std::string coordinatesAt;
  std::vector<StationPoint> points;
};

// The station table as loaded, with where the files set each point. Points the load itself
// refuses (off the globe) are said there already and are left out here.
std::vector<Station> ReadStations(const Scene& scene, const SceneLoader& loader) {
  std::vector<Station> out;
  for (const GameEventHandler* handler : AllOf<GameEventHandler>(scene)) {
    for (size_t i = 0; i < handler->_locationMap.size(); ++i) {
      const Location& location = handler->_locationMap[i].location;
      const std::string entry = "_locationMap[" + std::to_string(i) + "].location.coordinates";
      Station s{ToString(location.locationSelection), loader.WhereIs(*handler, entry), {}};
      for (size_t j = 0; j < location.coordinates->size(); ++j) {
        const Vec2 p = (*location.coordinates)[j];
        // The negated comparison also drops NaN, for which both tests are false. An exact (0, 0)
        // is left out too, as it would otherwise count as a point of the tour and pull on the
        // median.
        if (p == Vec2(0, 0) || !(std::fabs(p.x) <= 90 && std::fabs(p.y) <= 180)) continue;
        s.points.push_back(
            StationPoint{loader.WhereIs(*handler, entry + "[" + std::to_string(j) + "]"), p.x, p.y, true});
      }
      // A station left without points is kept: CheckScenario must still know its name, and its gap
      // keeps CheckLegs from joining its two neighbours.
      out.push_back(std::move(s));
    }
  }
  return out;
}

// The median of the tour's points: the middle of the village.
LatLon Middle(const std::vector<Station>& stations) {
  // Latitude and longitude are sorted apart, so the result need not be one of the points. A median
  // holds where a mean would not: one swapped point would drag a mean away from the village.
  std::vector<double> lats;
  std::vector<double> lons;
  for (const Station& s : stations) {
    for (const StationPoint& p : s.points) {
      lats.push_back(p.lat);
      lons.push_back(p.lon);
    }
  }
  if (lats.empty()) return {0, 0};
  // nth_element puts only the middle value in its place, which is all that is read. For an even
  // count it is the upper of the two: of four values, index 2, the third smallest.
  std::nth_element(lats.begin(), lats.begin() + static_cast<long>(lats.size() / 2), lats.end());
  std::nth_element(lons.begin(), lons.begin() + static_cast<long>(lons.size() / 2), lons.end());
  return {lats[lats.size() / 2], lons[lons.size() / 2]};
}

// A point far from the rest is one mistake, said once at the point: latitude and longitude
// swapped, or a mistyped digit (the legs to and from it would be long too).
void CheckFarPoints(std::vector<Station>& stations, std::vector<CheckMessage>& out) {
  const LatLon middle = Middle(stations);
  for (Station& s : stations) {
    for (StationPoint& p : s.points) {
      const double away = Metres({p.lat, p.lon}, middle);
      if (away <= TourCheck::kLongestLeg) continue;
      p.usable = false;
      // After a swap the longitude stands as the latitude, so it must lie within 90 degrees;
      // otherwise HUGE_VAL keeps the swap from being suggested.
      const bool swappedOnGlobe = std::fabs(p.lon) <= 90;
      const double swappedAway = swappedOnGlobe ? Metres({p.lon, p.lat}, middle) : HUGE_VAL;
      // An error only when the swap explains the distance. With the middle at [47, 15], a point
      // [15, 47] is thousands of kilometres off and its swapped form 0 m, so it is an error;
      // [47.1, 15] is about 11 km off, under kFarAway, and gets the warning below.
      if (away > TourCheck::kFarAway && swappedAway <= TourCheck::kFarAway) {
        out.push_back({p.where, false,
                       "station " + s.name + ": latitude and longitude look swapped: " + Point(p.lat, p.lon) +
                           " lies " + Distance(away) + " from the other stations, " + Point(p.lon, p.lat) +
                           " among them"});
        continue;
      }
      out.push_back({p.where, true,
                     "station " + s.name + ": " + Point(p.lat, p.lon) + " lies " + Distance(away) +
                         " from the middle of the tour " + Point(middle.lat, middle.lon) + "; a mistyped coordinate?"});
    }
  }
}

// Legs: from one station's point through the next one's waypoints to it.
void CheckLegs(const std::vector<Station>& stations, std::vector<CheckMessage>& out) {
  for (size_t i = 1; i < stations.size(); ++i) {
    const Station& from = stations[i - 1];
    const Station& to = stations[i];
    // Legs join direct neighbours only. If either has no points, or the previous station's own
    // point was marked, the leg is passed over, not measured from an earlier station.
    if (from.points.empty() || to.points.empty() || !from.points.back().usable) continue;
    double metres = 0;
    const StationPoint* last = &from.points.back();
    bool usable = true;
    for (const StationPoint& p : to.points) {
      usable = usable && p.usable;
      if (!usable) break;
      // Distances add up along the waypoints: 1200, 1100 and 900 m make 3200 m, over kLongestLeg
      // though no part of it is.
      metres += Metres({last->lat, last->lon}, {p.lat, p.lon});
      last = &p;
    }
    if (usable && metres > TourCheck::kLongestLeg) {
      out.push_back({to.coordinatesAt, true,
                     "the leg from " + from.name + " to " + to.name + " is " + Distance(metres) + " long"});
    }
  }
}

// Tests each station's own point, the last one, against each map; waypoints may lie outside. In
// the corners x is latitude and y longitude, and a point on the border counts as inside. Each
// station outside gives its own error.
void CheckMap(const Scene& scene, const SceneLoader& loader, const std::vector<Station>& stations,
              std::vector<CheckMessage>& out) {
  for (const UserPositionController* map : AllOf<UserPositionController>(scene)) {
    const Vec2 lb = map->_leftBottomCoordinates;
    const Vec2 rt = map->_rightTopCoordinates;
    for (const Station& s : stations) {
      if (s.points.empty() || !s.points.back().usable) continue;
      const StationPoint& p = s.points.back();
      if (p.lat >= lb.x && p.lat <= rt.x && p.lon >= lb.y && p.lon <= rt.y) continue;
      out.push_back({loader.WhereIs(*map, "_rightTopCoordinates"), false,
                     "the map's corners " + Point(lb.x, lb.y) + " and " + Point(rt.x, rt.y) +
                         " do not contain station " + s.name + " " + Point(p.lat, p.lon)});
    }
  }
}

// Loads the scene; every fault of the load is a message.
bool LoadScene(Scene& scene, SceneLoader& loader, const fs::path& path, std::vector<CheckMessage>& out) {
  // False means that the load threw; the scene may then hold a part of its objects. The messages
  // go in without a place, so Format puts nothing before them.
  try {
    loader.LoadFile(scene, path);
    return true;
  } catch (const SceneErrors& e) {
    for (const std::string& m : e.messages()) out.push_back({"", false, m});
  } catch (const json::InputError& e) {
    out.push_back({"", false, e.what()});
  }
  return false;
}

// A HUD element or object named anywhere: in the scene, or inside a template (its instances
// appear while playing).
bool ElementExists(Scene& scene, const std::string& name) {
  std::string error;
  if (Hud::Find(scene, name, error) != nullptr) return true;
  return FieldPath::FindObject(scene, name, error) != nullptr;
}

bool NamedInTemplates(Scene& scene, const std::string& name) {
  // Only the last part of a path is looked up: "Board/Buttons/Ok" gives "Ok". A name without a
  // slash is taken whole, because npos + 1 is 0. The parts before are not compared, so this
  // accepts more than the exact path.
  const std::string last = name.substr(name.rfind('/') + 1);
  for (const auto& t : scene.templates()) {
    if (t->name() == last || t->FindDescendant(last) != nullptr) return true;
  }
  return false;
}

}  // namespace

std::string CheckMessage::Format() const {
  return (where.empty() ? std::string() : where + ": ") + (note ? "note: " : warning ? "warning: " : "") + text;
}

// Judges by warning alone, so a note must have warning set as well or it would count as an error.
bool TourCheck::HasErrors(const std::vector<CheckMessage>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const CheckMessage& m) { return !m.warning; });
}

std::vector<CheckMessage> TourCheck::CheckScene(const fs::path& scene, SceneLoader* shared) const {
  std::vector<CheckMessage> out;
  Scene loaded;
  SceneLoader own(registry_);
  // Every clip decoded to its end: damage in the middle of a stream is found here, not in a run.
  own.SetSoundCheck(SoundCheck::Whole);
  SceneLoader& loader = shared != nullptr ? *shared : own;
  // A scene that partly failed to load is still checked as a tour: what loaded is sound data.
  LoadScene(loaded, loader, scene, out);
  for (const CheckMessage& m : CheckLoaded(loaded, loader)) out.push_back(m);
  return out;
}

std::vector<CheckMessage> TourCheck::CheckLoaded(const Scene& scene, const SceneLoader& loader) {
  std::vector<CheckMessage> out;
  for (const SceneLoader::Warning& w : loader.warnings()) out.push_back({w.where, true, w.text, w.note});
  std::vector<Station> stations = ReadStations(scene, loader);
  CheckFarPoints(stations, out);
  CheckLegs(stations, out);
  CheckMap(scene, loader, stations, out);
  return out;
}

std::vector<CheckMessage> TourCheck::CheckScenario(const Scenario& scenario, const fs::path& scenePath,
                                                   SceneLoader* shared) const {
  std::vector<CheckMessage> out;
  Scene scene;
  SceneLoader own(registry_);
  SceneLoader& loader = shared != nullptr ? *shared : own;
  // A scene that does not load is CheckScene's to name, once.
  std::vector<CheckMessage> sceneFaults;
  if (!LoadScene(scene, loader, scenePath, sceneFaults)) return out;
  std::set<std::string> stations;
  for (const Station& s : ReadStations(scene, loader)) stations.insert(s.name);
  std::set<std::string> pictures;
  std::string pictureList;
  for (const ARImageDetectionManager* detection : AllOf<ARImageDetectionManager>(scene)) {
    for (const auto& image : detection->_images) {
      if (pictures.insert(image._name).second) pictureList += (pictureList.empty() ? "" : ", ") + Quoted(image._name);
    }
  }

  // Each change is tried alone: one that throws an InputError becomes a message and the rest still
  // apply. Changes stay in the scene, so those of a start step count for the steps after it, not
  // for those before.
  auto overrides = [&](const Value* set) {
    if (set == nullptr || !set->IsArray()) return;
    for (const Value& change : set->AsArray()) {
      try {
        loader.ApplyOverride(scene, change);
      } catch (const json::InputError& e) {
        out.push_back({"", false, e.what()});
      }
    }
  };
  const Value& doc = scenario.document();
  overrides(doc.Find("set"));

  auto element = [&](const Value& v) {
    if (!v.IsString()) return;
    if (ElementExists(scene, v.AsString()) || NamedInTemplates(scene, v.AsString())) return;
    out.push_back({v.Where(), false,
                   "no HUD element " + Quoted(v.AsString()) +
                       " (neither a reference field of the UIController nor an object of the scene or its templates)"});
  };
  const Value* steps = doc.Find("steps");
  if (steps == nullptr || !steps->IsArray()) return out;
  for (const Value& step : steps->AsArray()) {
    // A step is an object with one key, its name, whose value is the argument, as in {"walk":
    // {"to": "A"}}. Other shapes are passed over here.
    if (!step.IsObject() || step.AsObject().size() != 1) continue;
    const std::string& name = step.AsObject()[0].key;
    const Value& a = *step.AsObject()[0].value;
    const Value* obj = a.IsObject() ? &a : nullptr;
    if (name == "walk" && obj != nullptr) {
      if (const Value* to = obj->Find("to"); to != nullptr && to->IsString() && stations.count(to->AsString()) == 0)
        out.push_back({to->Where(), false, "the station table has no station " + Quoted(to->AsString())});
    } else if (name == "picture" && a.IsString()) {
      if (pictures.count(a.AsString()) == 0)
        out.push_back({a.Where(), false,
                       "the scene has no reference picture " + Quoted(a.AsString()) +
                           (pictureList.empty() ? "; it has none" : "; its pictures are " + pictureList)});
    } else if (name == "look" && a.IsString()) {
      if (scene.FindTemplate(a.AsString()) == nullptr)
        out.push_back({a.Where(), false, "the scene has no template " + Quoted(a.AsString())});
    } else if (name == "press") {
      // Takes both {"button": "Ok"} and a bare "Ok". An object without a button goes to element
      // itself, which ignores what is no string.
      element(obj != nullptr && obj->Find("button") != nullptr ? *obj->Find("button") : a);
    } else if (name == "until" && obj != nullptr) {
      if (const Value* v = obj->Find("shown")) element(*v);
      if (const Value* v = obj->Find("hidden")) element(*v);
    } else if (name == "expect" && obj != nullptr) {
      if (const Value* v = obj->Find("hud")) element(*v);
      if (const Value* f = obj->Find("field"); f != nullptr && f->IsString()) {
        FieldAddress address;
        std::string error;
        // FindObject and Read leave their reason in error, which becomes the message. The value
        // read is thrown away, since only playing can show whether it meets the expectation.
        if (FieldPath::Parse(f->AsString(), address, error)) {
          // Objects placed while playing cannot be looked at yet; their templates can.
          if (FieldPath::FindObject(scene, address.object, error) == nullptr) {
            out.push_back({f->Where(), false, error});
          } else if (!FieldPath::Read(scene, address, error)) {
            out.push_back({f->Where(), false, error});
          }
        }
      }
    } else if (name == "start" && obj != nullptr) {
      overrides(obj->Find("set"));
    }
  }
  return out;
}

}  // namespace rada
