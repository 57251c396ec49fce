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
class ComponentRegistry;
class SceneLoader;

struct CheckMessage {
  std::string where;  // "FILE:LINE:COL"; empty when the message has no place
  bool warning = false;
  std::string text;

  // "FILE:LINE:COL: text", "FILE:LINE:COL: warning: text"
  std::string Format() const;
};

class TourCheck {
 public:
  // A leg (from one station's point through the next one's waypoints to it) longer than this
  // is no walk; metres.
  static constexpr double kLongestLeg = 3000;
  // A point this far from the median of the tour's points is not part of it; metres.
  static constexpr double kFarAway = 50000;

  explicit TourCheck(const ComponentRegistry& registry) : registry_(registry) {}

  // The scene's checks; `scene` is a folder with scene.json or a scene file.
  std::vector<CheckMessage> CheckScene(const std::filesystem::path& scene) const;
  // The names a scenario uses, against the scene it runs on. With `loader`, the scene is loaded
  // through it, so a run that loads with the same loader finds its pictures and sounds read.
  std::vector<CheckMessage> CheckScenario(const Scenario& scenario, const std::filesystem::path& scene,
                                          SceneLoader* loader = nullptr) const;

  // True when any message is an error rather than a warning.
  static bool HasErrors(const std::vector<CheckMessage>& messages);

 private:
  const ComponentRegistry& registry_;
};

}  // namespace rada
