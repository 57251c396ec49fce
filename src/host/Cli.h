#pragma once

namespace rada {

// The `rada` command line; returns the process exit code.
int RunCli(int argc, char** argv);

}  // namespace rada
