/*
 * Turns a tour folder into a static web site, checking everything it can before writing. RunWeb
 * settles the scene folder, runs the tour check on it and finds the built page near the program;
 * only then does StaticSite write, so a refusal up to that point leaves the output folder
 * untouched. AddWebCommand runs it from CLI11's callback and passes the result out through the
 * caller's exit code.
 */
#include "host/cli/WebCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "host/check/TourCheck.h"
#include "host/cli/Cli.h"
#include "host/cli/Subcommand.h"
#include "host/site/StaticSite.h"
#include "platform/device/Storage.h"
#include "platform/scene/ComponentRegistry.h"
#include "tour/Registration.h"

#ifdef __EMSCRIPTEN__
// Defined with EM_JS in RunArguments.cpp. C linkage does not carry parameter types, so a change to
// the signature there has to be repeated here by hand.
extern "C" int rada_program_path(char* out, int size);
#endif

namespace rada {

namespace {

namespace fs = std::filesystem;

struct WebArgs {
  std::string scene;
  std::string out;
};

fs::path ProgramFolder() {
#ifdef __EMSCRIPTEN__
  char path[4096];
  if (rada_program_path(path, sizeof path) <= 0) return {};
  return fs::path(path).parent_path();
#else
  std::error_code ec;
  // On an error read_symlink returns an empty path, whose parent is empty as well.
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
#endif
}

int RunWeb(const WebArgs& args) {
  RegisterAllComponents();
  const fs::path scene = args.scene.empty() ? DefaultSceneDir() : fs::path(args.scene);
  if (scene.empty()) {
    PrintError("the demo tour is not in share/rada/scenes next to the program; give --scene");
    return kExitBadInput;
  }
  std::error_code ec;
  // Only a folder will do here, unlike in ResolveRun: naming scene.json itself would look for
  // scene.json/scene.json and be refused.
  if (!fs::is_regular_file(scene / "scene.json", ec)) {
    PrintError(scene.string() + ": not a tour's folder (it has no scene.json)");
    return kExitBadInput;
  }
  // A tour the check refuses would fail on every phone: the same messages, and nothing written.
  const TourCheck check(ComponentRegistry::Global());
  const std::vector<CheckMessage> messages = check.CheckScene(scene);
  for (const CheckMessage& m : messages) PrintError(m.Format());
  // Messages that are not errors are printed above but do not stop the site from being written.
  if (TourCheck::HasErrors(messages)) return kExitBadInput;

  const fs::path program = ProgramFolder();
  const fs::path page = StaticSite::FindPage(program, RADA_DATA_FROM_BINDIR);
  if (page.empty()) {
    PrintError("the phone page is not built: neither " + (program / "page").string() + " nor " +
               (program / RADA_DATA_FROM_BINDIR / "page").lexically_normal().string() +
               " holds rada-page.js and rada-page.wasm; build it with `make web` (build-web/page) and use "
               "build-web/rada, or install that build");
    return kExitBadInput;
  }
  StaticSite site;
  try {
    site.Write(scene, page, args.out);
  } catch (const std::invalid_argument& e) {
    // An argument StaticSite rejects counts as bad input; the storage and file system errors below
    // count as a failed run.
    PrintError(e.what());
    return kExitBadInput;
  } catch (const StorageError& e) {
    PrintError(e.what());
    return kExitFailed;
  } catch (const fs::filesystem_error& e) {
    PrintError(e.what());
    return kExitFailed;
  }
  std::cout << "Wrote the site for " << scene.string() << " to " << args.out << " (" << site.files().size()
            << " files); serve it over HTTPS, or from 127.0.0.1 for a desktop browser.\n";
  if (!site.skipped().empty()) {
    std::cout << "Left out of the site (scenarios, scripts, hidden files and links):";
    for (const std::string& f : site.skipped()) std::cout << ' ' << f;
    std::cout << '\n';
  }
  return kExitCompleted;
}

}  // namespace

void AddWebCommand(CLI::App& app, int& exitCode) {
  auto args = std::make_shared<WebArgs>();
  CLI::App* web = app.add_subcommand("web", "Write a tour as a static web site for phones (offline once opened)");
  web->add_option("--scene", args->scene, "The tour's folder (with scene.json); default: the demo tour")
      ->type_name("DIR");
  web->add_option("out", args->out, "The folder to write the site into (made when missing)")
      ->type_name("OUT")
      ->required();
  // The callback shares ownership of `args` but holds `exitCode` by reference, so the caller's
  // variable must live until parsing is over.
  web->callback([args, &exitCode] { exitCode = RunWeb(*args); });
}

}  // namespace rada
