#pragma once
// `rada shot`: plays a scenario up to a moment and draws that frame as a PNG file.

#include <string>

#include "host/cli/Subcommand.h"

namespace rada {

struct ShotArgs {
  std::string scene;
  std::string scenario;
  double at = 0;  // seconds of simulated time
  std::string out;
  std::string dataDir;  // empty: a fresh folder of its own, removed afterwards
  int fps = 30;
};

// Adds the subcommand and its options to the command line.
Subcommand AddShotCommand(CLI::App& app);
// Returns the process exit code.
int RunShot(const ShotArgs& args);

}  // namespace rada
