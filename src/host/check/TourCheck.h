#pragma once
// host/check owns checking a tour without playing it (`rada check`) and the resume check of a
// played run (`rada play --resume-check`).
//
// Checks a tour's scene and scenarios for what would only fail while playing, or never fail
// but mislead: coordinates out of range or with latitude and longitude swapped, a station
// listed twice, a leg longer than a plausible walk, reference pictures that are missing or do
// not decode, a map that does not contain every station, content templates that do not exist;
// and the station, picture, template, HUD element and field names that a scenario uses.

#include <filesystem>
#include <string>
#include <vector>

namespace rada {

class Scenario;
class Scene;
class SceneLoader;
class ComponentRegistry;

struct CheckMessage {
  std::string where;  // "FILE:LINE:COL"; empty when the message has no place
  bool warning = false;
  std::string text;
  bool note = false;  // with warning set: informs, "note: "

  // "FILE:LINE:COL: text", "FILE:LINE:COL: warning: text", "FILE:LINE:COL: note: text"
  std::string Format() const;
};

class TourCheck {
 public:
  // A leg (from one station's point through the next one's waypoints to it) longer than this
  // is no walk, and a point this far from the median of the tour's points is likely mistyped;
  // metres.
  static constexpr double kLongestLeg = 3000;
  // A point this far from the median of the tour's points whose swapped form lies among them
  // has latitude and longitude swapped; metres.
  static constexpr double kFarAway = 50000;

  explicit TourCheck(const ComponentRegistry& registry) : registry_(registry) {}

  // The scene's checks, every fault once; `scene` is a folder with scene.json or a scene file.
  // The load's own come first (file syntax, values, each component's scene check), then the
  // tour's on what loaded.
  // Without `loader`, every sound file is decoded whole (damage in the middle of a stream is
  // found); with one (a run's), as that loader reads them.
  std::vector<CheckMessage> CheckScene(const std::filesystem::path& scene, SceneLoader* loader = nullptr) const;
  // The tour's checks on a scene `loader` has just loaded, and the warnings of its load.
  static std::vector<CheckMessage> CheckLoaded(const Scene& scene, const SceneLoader& loader);
  // The names a scenario uses, against the scene it runs on; nothing when the scene does not
  // load (CheckScene names why). With `loader`, the scene is loaded through it, so a run that
  // loads with the same loader finds its pictures and sounds read.
  std::vector<CheckMessage> CheckScenario(const Scenario& scenario, const std::filesystem::path& scene,
                                          SceneLoader* loader = nullptr) const;

  // True when any message is an error rather than a warning.
  static bool HasErrors(const std::vector<CheckMessage>& messages);

 private:
  const ComponentRegistry& registry_;
};

}  // namespace rada
