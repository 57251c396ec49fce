#pragma once
// host/cli owns the `rada` command line and what the console shows of a run.

namespace rada {

// The `rada` command line; returns the process exit code.
int RunCli(int argc, char** argv);

}  // namespace rada
