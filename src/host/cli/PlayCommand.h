#pragma once
// `rada play`: loads a scene, plays a scenario on it, and prints the progress, the end screen
// and the HUD at the end.

#include "host/cli/Subcommand.h"

namespace rada {

Subcommand AddPlayCommand(CLI::App& app);

}  // namespace rada
