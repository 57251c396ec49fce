#pragma once
// `rada shot`: plays a scenario up to a moment and draws that frame as a PNG file.

#include "host/cli/Subcommand.h"

namespace rada {

Subcommand AddShotCommand(CLI::App& app);

}  // namespace rada
