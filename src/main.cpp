/*
 * Hands the command line to `RunCli` and returns its result as the exit code.
 */
#include "host/cli/Cli.h"

int main(int argc, char** argv) { return rada::RunCli(argc, argv); }
