#pragma once
// `rada calibrate`: many seeded autopilot playthroughs against the end screen's targets.

namespace CLI {
class App;
}

namespace rada {

// Adds the subcommand; when it runs, `exitCode` receives its exit code (0 every run finished,
// 1 some did not, 2 bad input).
void AddCalibrateCommand(CLI::App& app, int& exitCode);

}  // namespace rada
