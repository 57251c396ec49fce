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

struct AutopilotOptions {
  double speedMin = 1.2;  // metres per second, drawn per leg from [speedMin, speedMax]
  double speedMax = 1.6;
  double noise = 3;              // metres, one standard deviation of the GPS error; 0 for none
  int wrongTries = 0;            // wrong answers a puzzle gets before the right one
  std::optional<uint64_t> seed;  // default: the run's seed
};

// The scenario that plays a tour by autopilot: {"steps": [{"autopilot": {...}}]}.
std::string AutopilotScenarioText(const AutopilotOptions& options);

// Reads "MIN..MAX" (metres per second, above 0 and at most 10); false with a reason otherwise.
bool ParseSpeedRange(const std::string& text, double& min, double& max, std::string& error);

// Registers the step "autopilot".
void RegisterAutopilotSteps(StepRegistry& r);

}  // namespace rada
