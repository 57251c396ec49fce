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
#include "host/cli/Suggest.h"
#include "host/cli/WebCommand.h"
#include "host/device/SimCapture.h"  // RADA_HAS_RENDERER
#if RADA_HAS_RENDERER
#include "host/newtour/NewTourCommand.h"
#endif

namespace rada {

namespace {

// "unknown option --scenaro of play; did you mean --scenario?": each word the named subcommand
// does not take, with the nearest of its options.
std::string UnexpectedArguments(CLI::App& app) {
  CLI::App* command = &app;
  for (CLI::App* s : app.get_subcommands()) command = s;
  std::vector<std::string> options;
  for (const CLI::Option* o : command->get_options()) {
    for (const std::string& name : o->get_lnames()) options.push_back("--" + name);
  }
  std::string out;
  for (const std::string& word : command->remaining()) {
    if (!out.empty()) out += "\n";
    const bool option = word.size() > 1 && word[0] == '-';
    const std::string name = word.substr(0, word.find('='));
    out += (option ? "unknown option " : "unexpected argument ") + name +
           (command == &app ? std::string() : " of " + command->get_name()) +
           (option ? DidYouMean(name, options) : std::string());
  }
  return out.empty() ? "unexpected arguments" : out;
}

}  // namespace

void PrintError(std::string_view text) {
  constexpr std::string_view kPrefix = "rada: ";
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.starts_with(kPrefix)) line.remove_prefix(kPrefix.size());
    if (!line.empty() || end < text.size()) std::cerr << kPrefix << line << '\n';
    start = end + 1;
  }
}

int RunCli(int argc, char** argv) {
  CLI::App app{"rada: the village walking tour, played on a simulated phone"};
  app.set_version_flag("--version", "rada " RADA_VERSION);
  // Every subcommand: one line here, its options and its run in a file pair of its own.
  std::vector<Subcommand> subcommands = {
      AddPlayCommand(app),
      AddShotCommand(app),
  };
  // The tools report their exit code through `toolExit` once they have run.
  int toolExit = -1;
  AddCheckCommand(app, toolExit);
  AddCalibrateCommand(app, toolExit);
  AddWebCommand(app, toolExit);
#if RADA_HAS_RENDERER
  // It draws the new tour's pictures with the renderer's Cairo.
  subcommands.push_back(AddNewTourCommand(app));
#endif

  // A first word that names no subcommand is reported as such, not as a stray argument.
  const std::vector<CLI::App*> all = app.get_subcommands([](CLI::App*) { return true; });
  if (argc > 1 && argv[1][0] != '-') {
    std::vector<std::string> names;
    bool known = false;
    for (CLI::App* s : all) {
      names.push_back(s->get_name());
      known = known || s->check_name(argv[1]);
    }
    if (!known) {
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
      PrintError("unknown subcommand \"" + std::string(argv[1]) + "\"" + DidYouMean(argv[1], names) +
                 " (subcommands: " + list + ")");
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
  } catch (const CLI::ExtrasError&) {
    PrintError(UnexpectedArguments(app));
    return kExitBadInput;
  } catch (const CLI::ParseError& e) {
    PrintError(std::string(e.what()) + " (see --help)");
    return kExitBadInput;
  }
  if (toolExit >= 0) return toolExit;
  for (const Subcommand& s : subcommands) {
    if (s.command->parsed()) return s.run();
  }
  return kExitBadInput;
}

}  // namespace rada
