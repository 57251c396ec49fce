#include "host/cli/Cli.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "host/cli/CalibrateCommand.h"
#include "host/cli/CheckCommand.h"
#include "host/cli/PlayCommand.h"
#include "host/cli/ShotCommand.h"
#include "host/cli/Subcommand.h"

namespace rada {

int RunCli(int argc, char** argv) {
  CLI::App app{"rada: the village walking tour, played on a simulated phone"};
  app.set_version_flag("--version", "rada " RADA_VERSION);
  // Every subcommand: one line here, its options and its run in a file pair of its own.
  const std::vector<Subcommand> subcommands = {
      AddPlayCommand(app),
      AddShotCommand(app),
  };
  // The tools report their exit code through `toolExit` once they have run.
  int toolExit = -1;
  AddCheckCommand(app, toolExit);
  AddCalibrateCommand(app, toolExit);

  // A first word that names no subcommand is reported as such, not as a stray argument.
  const std::vector<CLI::App*> all = app.get_subcommands([](CLI::App*) { return true; });
  if (argc > 1 && argv[1][0] != '-') {
    std::string names;
    bool known = false;
    for (CLI::App* s : all) {
      names += (names.empty() ? "" : ", ") + s->get_name();
      known = known || s->check_name(argv[1]);
    }
    if (!known) {
      std::cerr << "rada: unknown subcommand \"" << argv[1] << "\" (subcommands: " << names << ")\n";
      return kExitBadInput;
    }
  }
  app.require_subcommand(1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitBadInput;
  }
  if (toolExit >= 0) return toolExit;
  for (const Subcommand& s : subcommands) {
    if (s.command->parsed()) return s.run();
  }
  return kExitBadInput;
}

}  // namespace rada
