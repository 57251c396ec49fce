#pragma once
// The options of every subcommand that runs a scenario on a scene (--scene, --scenario,
// --data-dir, --log, --fps, --culture, --seed, --max-time, --screen), and turning them into a run.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/scenario/ScenarioRunner.h"

namespace rada {

// A wrong option value found before anything runs; the message names the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunArguments {
  std::string scene;
  std::string scenario;
  std::string dataDir;
  std::string log;
  int fps = 30;
  std::string culture = "et-EE";
  uint64_t seed = 1;
  double maxTime = 86400;  // seconds of simulated time
  std::string clock;       // the phone's local date and time at the start; empty: the default
  std::string screen;      // the phone's screen as WIDTHxHEIGHT pixels; empty: 1080 x 2340
};

// A screen size "WIDTHxHEIGHT" (pixels, 1 to 16384 each, "x" or "X"); false with a reason.
bool ParseScreenSize(const std::string& text, int32_t& width, int32_t& height, std::string& error);

// Adds the options to `command`, each storing into `args`.
void AddRunOptions(CLI::App& command, RunArguments& args);

struct ResolvedRun {
  RunOptions options;
  std::filesystem::path scenarioFile;
  std::filesystem::path sceneDirectory;  // the scene's folder
  bool freshDataDirectory = false;       // made for this run, since no --data-dir was given
};

// The run the options ask for: the demo tour when no scene is named, the scene's
// demo.scenario.json when no scenario is, a fresh temporary data folder when no data folder is.
// Throws UsageError for a scene that does not exist or an unknown culture.
ResolvedRun ResolveRun(const RunArguments& args);

// An option's check: a number of seconds above 0 ("--every: must be a positive number of seconds, got 0").
CLI::Validator PositiveSeconds();

// Throws UsageError when the folder that FILE (or DIR) of `option` would be written into does
// not exist: a mistyped path is said, not made. "-" (standard output) passes.
void CheckOutputPath(const std::string& option, const std::string& path);

// The cultures the device can take ("et-EE", "en-US", ...), in the culture data's order.
std::vector<std::string> KnownCultures();

}  // namespace rada
