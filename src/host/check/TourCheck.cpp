#include "host/check/TourCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <set>

#include "host/device/Geo.h"
#include "host/loader/Json.h"
#include "host/loader/SceneFiles.h"
#include "host/loader/SceneLoader.h"
#include "host/scenario/FieldPath.h"
#include "host/scenario/Hud.h"
#include "host/scenario/Scenario.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace fs = std::filesystem;
using json::Value;

namespace {

using json::Quoted;

std::string Distance(double m) { return m >= 1000 ? fmt::format("{:.1f} km", m / 1000) : fmt::format("{:.0f} m", m); }

std::string Point(double lat, double lon) { return fmt::format("[{}, {}]", lat, lon); }

struct StationPoint {
  const Value* at;
  double lat;
  double lon;
  bool inRange;
};

struct Station {
  std::string name;
  const Value* nameAt;
  const Value* coordinatesAt;
  std::vector<StationPoint> points;
  const Value* prefab = nullptr;
};

struct Picture {
  std::string name;
  const Value* bytesAt;  // the _imageAsBytes value
  fs::path file;         // empty when the asset is unknown
};

// What the scene files say, with where they say it.
struct SceneFacts {
  std::deque<Value> docs;
  std::map<std::string, fs::path> rawFiles;  // text assets by name
  std::set<std::string> templates;
  std::vector<Station> stations;
  std::vector<Picture> pictures;
  std::vector<std::pair<const Value*, const Value*>> mapCorners;  // left-bottom, right-top
};

const Value* FieldOf(const Value& component, std::string_view name) {
  const Value* fields = component.IsObject() ? component.Find("fields") : nullptr;
  return fields != nullptr && fields->IsObject() ? fields->Find(name) : nullptr;
}

void ReadComponent(const Value& c, SceneFacts& facts) {
  const Value* type = c.IsObject() ? c.Find("type") : nullptr;
  if (type == nullptr || !type->IsString()) return;
  const std::string& t = type->AsString();
  if (t == "GameEventHandler") {
    const Value* map = FieldOf(c, "_locationMap");
    if (map == nullptr || !map->IsArray()) return;
    for (const Value& entry : map->AsArray()) {
      if (!entry.IsObject()) continue;
      Station s;
      s.nameAt = &entry;
      s.coordinatesAt = &entry;
      if (const Value* loc = entry.Find("location"); loc != nullptr && loc->IsObject()) {
        if (const Value* n = loc->Find("locationSelection"); n != nullptr && n->IsString()) {
          s.name = n->AsString();
          s.nameAt = n;
        }
        if (const Value* pts = loc->Find("coordinates"); pts != nullptr && pts->IsArray()) {
          s.coordinatesAt = pts;
          for (const Value& p : pts->AsArray()) {
            if (!p.IsArray() || p.AsArray().size() != 2 || !p.AsArray()[0].IsNumber() || !p.AsArray()[1].IsNumber())
              continue;
            const double lat = p.AsArray()[0].AsNumber();
            const double lon = p.AsArray()[1].AsNumber();
            if (lat == 0 && lon == 0) continue;  // passed already
            s.points.push_back(StationPoint{&p, lat, lon, std::fabs(lat) <= 90 && std::fabs(lon) <= 180});
          }
        }
      }
      if (const Value* ar = entry.Find("arObject"); ar != nullptr && ar->IsObject()) {
        if (const Value* p = ar->Find("prefab"); p != nullptr && p->IsString()) s.prefab = p;
      }
      facts.stations.push_back(std::move(s));
    }
  } else if (t == "ARImageDetectionManager") {
    const Value* images = FieldOf(c, "_images");
    if (images == nullptr || !images->IsArray()) return;
    for (const Value& image : images->AsArray()) {
      if (!image.IsObject()) continue;
      const Value* name = image.Find("_name");
      const Value* bytes = image.Find("_imageAsBytes");
      if (name == nullptr || !name->IsString() || bytes == nullptr || !bytes->IsString()) continue;
      facts.pictures.push_back(Picture{name->AsString(), bytes, {}});
    }
  } else if (t == "UserPositionController") {
    const Value* lb = FieldOf(c, "_leftBottomCoordinates");
    const Value* rt = FieldOf(c, "_rightTopCoordinates");
    if (lb != nullptr && rt != nullptr) facts.mapCorners.emplace_back(lb, rt);
  }
}

void ReadObjects(const Value* list, SceneFacts& facts) {
  if (list == nullptr || !list->IsArray()) return;
  for (const Value& o : list->AsArray()) {
    if (!o.IsObject()) continue;
    if (const Value* cs = o.Find("components"); cs != nullptr && cs->IsArray()) {
      for (const Value& c : cs->AsArray()) ReadComponent(c, facts);
    }
    ReadObjects(o.Find("children"), facts);
  }
}

void ReadFacts(const Value& doc, const fs::path& dir, SceneFacts& facts, std::set<std::string>& seen);

void ReadDocument(const fs::path& file, SceneFacts& facts, std::set<std::string>& seen) {
  if (!seen.insert(SceneFileKey(file)).second) return;
  facts.docs.push_back(json::ParseFile(file.string()));
  ReadFacts(facts.docs.back(), file.parent_path(), facts, seen);
}

void ReadFacts(const Value& doc, const fs::path& dir, SceneFacts& facts, std::set<std::string>& seen) {
  if (!doc.IsObject()) return;
  if (const Value* assets = doc.Find("assets"); assets != nullptr && assets->IsArray()) {
    for (const Value& a : assets->AsArray()) {
      const Value* kind = a.IsObject() ? a.Find("kind") : nullptr;
      const Value* name = a.IsObject() ? a.Find("name") : nullptr;
      const Value* f = a.IsObject() ? a.Find("file") : nullptr;
      if (kind != nullptr && kind->IsString() && kind->AsString() == "text" && name != nullptr && name->IsString() &&
          f != nullptr && f->IsString()) {
        facts.rawFiles[name->AsString()] = dir / f->AsString();
      }
    }
  }
  if (const Value* ts = doc.Find("templates"); ts != nullptr && ts->IsArray()) {
    for (const Value& t : ts->AsArray()) {
      if (const Value* n = t.IsObject() ? t.Find("name") : nullptr; n != nullptr && n->IsString())
        facts.templates.insert(n->AsString());
    }
    ReadObjects(ts, facts);
  }
  ReadObjects(doc.Find("objects"), facts);
  if (const Value* inc = doc.Find("include"); inc != nullptr && inc->IsArray()) {
    for (const Value& i : inc->AsArray()) {
      if (!i.IsString()) continue;
      SceneFragment fragment = ReadSceneFragment(i, dir);
      if (!seen.insert(fragment.key).second) continue;
      facts.docs.push_back(std::move(fragment.document));
      ReadFacts(facts.docs.back(), fragment.path.parent_path(), facts, seen);
    }
  }
}

fs::path SceneFile(const fs::path& scene) {
  std::error_code ec;
  return fs::is_directory(scene, ec) ? scene / "scene.json" : scene;
}

// The median of the tour's points in range: the middle of the village.
std::pair<double, double> Middle(const SceneFacts& facts) {
  std::vector<double> lats;
  std::vector<double> lons;
  for (const Station& s : facts.stations) {
    for (const StationPoint& p : s.points) {
      if (!p.inRange) continue;
      lats.push_back(p.lat);
      lons.push_back(p.lon);
    }
  }
  if (lats.empty()) return {0, 0};
  std::nth_element(lats.begin(), lats.begin() + static_cast<long>(lats.size() / 2), lats.end());
  std::nth_element(lons.begin(), lons.begin() + static_cast<long>(lons.size() / 2), lons.end());
  return {lats[lats.size() / 2], lons[lons.size() / 2]};
}

void CheckCoordinates(SceneFacts& facts, std::vector<CheckMessage>& out) {
  const auto [midLat, midLon] = Middle(facts);
  for (Station& s : facts.stations) {
    for (StationPoint& p : s.points) {
      const bool swappedInRange = std::fabs(p.lon) <= 90 && std::fabs(p.lat) <= 180;
      const double away = p.inRange ? Metres({p.lat, p.lon}, {midLat, midLon}) : HUGE_VAL;
      const double swappedAway = swappedInRange ? Metres({p.lon, p.lat}, {midLat, midLon}) : HUGE_VAL;
      if (away > TourCheck::kFarAway && swappedAway <= TourCheck::kFarAway) {
        out.push_back({p.at->Where(), false,
                       "station " + s.name + ": latitude and longitude look swapped: " + Point(p.lat, p.lon) +
                           " lies " + Distance(away) + " from the other stations, " + Point(p.lon, p.lat) +
                           " among them"});
        p.inRange = false;
        continue;
      }
      if (!(std::fabs(p.lat) <= 90)) {
        out.push_back({p.at->AsArray()[0].Where(), false,
                       "station " + s.name + ": latitude " + fmt::format("{}", p.lat) + " is outside -90..90"});
      } else if (!(std::fabs(p.lon) <= 180)) {
        out.push_back({p.at->AsArray()[1].Where(), false,
                       "station " + s.name + ": longitude " + fmt::format("{}", p.lon) + " is outside -180..180"});
      }
    }
  }
}

void CheckStations(const SceneFacts& facts, std::vector<CheckMessage>& out) {
  std::map<std::string, const Station*> first;
  for (const Station& s : facts.stations) {
    if (s.name.empty()) continue;
    auto [it, fresh] = first.emplace(s.name, &s);
    if (!fresh) {
      out.push_back({s.nameAt->Where(), false,
                     "station " + s.name + " is listed twice (first at " + it->second->nameAt->Where() +
                         "); a marker scan at either uses the first entry's content"});
    }
    if (s.points.empty()) {
      out.push_back({s.coordinatesAt->Where(), false, "station " + s.name + " has no point to walk to"});
    }
    if (s.prefab != nullptr && facts.templates.count(s.prefab->AsString()) == 0) {
      out.push_back(
          {s.prefab->Where(), false, "station " + s.name + ": no content template " + Quoted(s.prefab->AsString())});
    }
  }
  // Legs: from one station's point through the next one's waypoints to it.
  for (size_t i = 1; i < facts.stations.size(); ++i) {
    const Station& from = facts.stations[i - 1];
    const Station& to = facts.stations[i];
    if (from.points.empty() || to.points.empty() || !from.points.back().inRange) continue;
    double metres = 0;
    const StationPoint* last = &from.points.back();
    bool usable = true;
    for (const StationPoint& p : to.points) {
      usable = usable && p.inRange;
      if (!usable) break;
      metres += Metres({last->lat, last->lon}, {p.lat, p.lon});
      last = &p;
    }
    if (usable && metres > TourCheck::kLongestLeg) {
      out.push_back({to.coordinatesAt->Where(), true,
                     "the leg from " + from.name + " to " + to.name + " is " + Distance(metres) + " long"});
    }
  }
}

bool ReadCorner(const Value& v, double& lat, double& lon) {
  if (!v.IsArray() || v.AsArray().size() != 2 || !v.AsArray()[0].IsNumber() || !v.AsArray()[1].IsNumber()) return false;
  lat = v.AsArray()[0].AsNumber();
  lon = v.AsArray()[1].AsNumber();
  return true;
}

void CheckMap(const SceneFacts& facts, std::vector<CheckMessage>& out) {
  for (const auto& [lbAt, rtAt] : facts.mapCorners) {
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
    if (!ReadCorner(*lbAt, lat0, lon0) || !ReadCorner(*rtAt, lat1, lon1)) continue;
    for (const Station& s : facts.stations) {
      if (s.points.empty() || !s.points.back().inRange) continue;
      const StationPoint& p = s.points.back();
      if (p.lat >= lat0 && p.lat <= lat1 && p.lon >= lon0 && p.lon <= lon1) continue;
      out.push_back({rtAt->Where(), false,
                     "the map's corners " + Point(lat0, lon0) + " and " + Point(lat1, lon1) +
                         " do not contain station " + s.name + " " + Point(p.lat, p.lon)});
    }
  }
}

// A HUD element or object named anywhere: in the scene, or inside a template (its instances
// appear while playing).
bool ElementExists(Scene& scene, const std::string& name) {
  std::string error;
  if (Hud::Find(scene, name, error) != nullptr) return true;
  return FieldPath::FindObject(scene, name, error) != nullptr;
}

bool NamedInTemplates(Scene& scene, const std::string& name) {
  const std::string last = name.substr(name.rfind('/') + 1);
  for (const auto& t : scene.templates()) {
    if (t->name() == last || t->FindDescendant(last) != nullptr) return true;
  }
  return false;
}

}  // namespace

std::string CheckMessage::Format() const {
  return (where.empty() ? std::string() : where + ": ") + (warning ? "warning: " : "") + text;
}

bool TourCheck::HasErrors(const std::vector<CheckMessage>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const CheckMessage& m) { return !m.warning; });
}

std::vector<CheckMessage> TourCheck::CheckScene(const fs::path& scene) const {
  std::vector<CheckMessage> out;
  SceneFacts facts;
  std::set<std::string> seen;
  try {
    ReadDocument(SceneFile(scene), facts, seen);
  } catch (const json::InputError& e) {
    out.push_back({"", false, e.what()});
    return out;
  }
  CheckCoordinates(facts, out);
  CheckStations(facts, out);
  CheckMap(facts, out);
  // Everything else the scene loader itself refuses.
  try {
    Scene loaded;
    SceneLoader loader(registry_);
    loader.SetSoundCheck(SoundCheck::Whole);
    loader.LoadFile(loaded, scene);
  } catch (const json::InputError& e) {
    const std::string what = e.what();
    // Already said above in the tour's own words.
    const bool known = std::any_of(out.begin(), out.end(), [&](const CheckMessage& m) {
      return !m.where.empty() && what.rfind(m.where + ":", 0) == 0;
    });
    if (!known) out.push_back({"", false, what});
  }
  return out;
}

std::vector<CheckMessage> TourCheck::CheckScenario(const Scenario& scenario, const fs::path& scenePath,
                                                   SceneLoader* shared) const {
  std::vector<CheckMessage> out;
  Scene scene;
  SceneLoader own(registry_);
  SceneLoader& loader = shared != nullptr ? *shared : own;
  try {
    loader.LoadFile(scene, scenePath);
  } catch (const json::InputError& e) {
    out.push_back({"", false, e.what()});
    return out;
  }
  std::set<std::string> stations;
  std::set<std::string> pictures;
  std::string pictureList;
  {
    SceneFacts facts;
    std::set<std::string> seen;
    try {
      ReadDocument(SceneFile(scenePath), facts, seen);
    } catch (const json::InputError&) {
    }
    for (const Station& s : facts.stations) stations.insert(s.name);
    for (const Picture& p : facts.pictures) {
      if (pictures.insert(p.name).second) pictureList += (pictureList.empty() ? "" : ", ") + Quoted(p.name);
    }
  }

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
      element(obj != nullptr && obj->Find("button") != nullptr ? *obj->Find("button") : a);
    } else if (name == "until" && obj != nullptr) {
      if (const Value* v = obj->Find("shown")) element(*v);
      if (const Value* v = obj->Find("hidden")) element(*v);
    } else if (name == "expect" && obj != nullptr) {
      if (const Value* v = obj->Find("hud")) element(*v);
      if (const Value* f = obj->Find("field"); f != nullptr && f->IsString()) {
        FieldAddress address;
        std::string error;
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
