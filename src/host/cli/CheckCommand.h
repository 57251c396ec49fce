#pragma once
// `rada check [--scene DIR] [SCENARIO...]`: checks a tour without playing it.

namespace CLI {
class App;
}

namespace rada {

// Adds the subcommand; when it runs, `exitCode` receives its exit code (0 sound, 2 with
// messages).
void AddCheckCommand(CLI::App& app, int& exitCode);

}  // namespace rada
