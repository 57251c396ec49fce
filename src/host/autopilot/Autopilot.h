#pragma once
// host/autopilot owns the autopilot: a player that plays any tour from its scene alone, and the
// drivers that play the station activities.
//
// The autopilot is one scenario step, {"autopilot": {...}}, so that everything a scenario run
// offers (the log, the report, the checks) works with it. It scans the start marker, walks each
// leg through its waypoints at a walking speed drawn per leg with GPS noise, shows the station's
// picture, lets the activity drivers play the placed content (or skips it), presses the
// next-station button and waits for the end screen. For a given seed a run repeats exactly.

#include <cstdint>
#include <optional>
#include <string>

namespace rada {

class StepRegistry;

// A range drawn uniformly each time a figure is needed: seconds, or whole tries.
struct Span {
  double min = 0;
  double max = 0;
  double Draw(double uniform) const { return min + (max - min) * uniform; }
  bool operator==(const Span&) const = default;
};

// How people play, unlike a robot: each figure is drawn from its range when it is needed, so
// that a batch of runs spreads as a crowd of players would. docs/tools.md gives the defaults'
// reasons.
struct PeopleModel {
  // A player's own pace, drawn once per run from a normal distribution of this mean and
  // spread (metres per second; 0: the middle of the walking speed's MIN..MAX and a quarter of
  // its width) and kept within MIN..MAX; each leg strays from it by up to `legSpread` (0 to 1).
  double paceMean = 0;
  double paceSpread = 0;
  double legSpread = 0.1;
  Span reading{0.5, 3};     // seconds per spoken line beyond its clip, before pressing on
  Span hesitation{0.5, 3};  // seconds before each drag of a puzzle piece
  Span wrongTries{0, 1};    // wrong answers a board gets before the right one (whole numbers)
  Span findTime{10, 90};    // seconds to find where a hidden object stands
  Span dwell{3, 8};         // seconds looking at content no driver plays before skipping it
  bool operator==(const PeopleModel&) const = default;
};

struct AutopilotOptions {
  double speedMin = 1.2;  // metres per second: the walking speeds a player may have
  double speedMax = 1.6;
  double noise = 3;              // metres, one standard deviation of the GPS error; 0 for none
  int wrongTries = 0;            // wrong answers every board gets on top of the model's
  std::optional<uint64_t> seed;  // default: the run's seed
  PeopleModel people;
};

namespace json {
class Value;
}
// Reads a model of people from JSON ({"reading": [0.5, 2.5], "pace": {"mean": 1.4, ...}});
// keys left out keep `model`'s values. Bad values throw json::InputError at their place.
void ReadPeopleModel(const json::Value& v, PeopleModel& model);
// The model as that JSON, every key written.
std::string PeopleModelText(const PeopleModel& model);

// The scenario that plays a tour by autopilot: {"steps": [{"autopilot": {...}}]}.
std::string AutopilotScenarioText(const AutopilotOptions& options);

// Reads "MIN..MAX" (metres per second, above 0 and at most 10); false with a reason otherwise.
bool ParseSpeedRange(const std::string& text, double& min, double& max, std::string& error);

// Registers the step "autopilot".
void RegisterAutopilotSteps(StepRegistry& r);

}  // namespace rada
