#pragma once
// `rada web [--scene DIR] OUT`: writes a tour as a static web site for phones.

namespace CLI {
class App;
}

namespace rada {

// Adds the subcommand; when it runs, `exitCode` receives its exit code (0 written, 1 a file
// could not be written, 2 a tour `rada check` refuses, a bad folder or a page never built).
void AddWebCommand(CLI::App& app, int& exitCode);

}  // namespace rada
