#pragma once
// host/cli owns the `rada` command line and what the console shows of a run.

#include <filesystem>

namespace rada {

// The demo tour: next to the program (an installed copy), one folder up (the build folder), or
// in the source tree the program was built from.
std::filesystem::path DefaultSceneDir();

// The `rada` command line; returns the process exit code.
int RunCli(int argc, char** argv);

}  // namespace rada
