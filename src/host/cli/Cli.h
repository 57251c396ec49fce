#pragma once
// host/cli owns the `rada` command line and what the console shows of a run.

#include <filesystem>
#include <string_view>

namespace rada {

// The demo tour: under the installed data folder (PREFIX/share/rada, seen from PREFIX/bin), or
// in share/rada next to the program (the build tree). Empty when neither has it.
std::filesystem::path DefaultSceneDir();

// The `rada` command line; returns the process exit code.
int RunCli(int argc, char** argv);

// Prints an error on the standard error, each of its lines after one "rada: ".
void PrintError(std::string_view text);

}  // namespace rada
