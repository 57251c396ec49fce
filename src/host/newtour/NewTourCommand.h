#pragma once
// `rada new-tour DIR --stations FILE [--force]`: writes a playable tour of a list of places.

#include "host/cli/Subcommand.h"

namespace rada {

Subcommand AddNewTourCommand(CLI::App& app);

}  // namespace rada
