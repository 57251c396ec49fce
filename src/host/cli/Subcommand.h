#pragma once
// One subcommand of `rada`: the command-line entry it adds and what it runs once named.
// A subcommand lives in a file pair of its own (PlayCommand.h/.cpp) and gets one line in
// the table of RunCli.

#include <CLI/CLI.hpp>
#include <functional>

namespace rada {

// The exit codes of every subcommand.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailed = 1;    // the run ran and failed (a step, the time limit, the log)
inline constexpr int kExitBadInput = 2;  // bad files or options; nothing ran

struct Subcommand {
  CLI::App* command = nullptr;  // owned by the command line
  std::function<int()> run;     // returns the exit code
};

}  // namespace rada
