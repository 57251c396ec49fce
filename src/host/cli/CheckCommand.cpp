#include "host/cli/CheckCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>

#include "host/check/TourCheck.h"
#include "host/cli/Cli.h"
#include "host/scenario/Scenario.h"
#include "loader/Json.h"
#include "platform/scene/ComponentRegistry.h"
#include "tour/Registration.h"

namespace rada {

namespace {

struct CheckArgs {
  std::string scene;
  std::vector<std::string> scenarios;
};

int RunCheck(const CheckArgs& args) {
  RegisterAllComponents();
  RegisterAllSteps();
  const std::filesystem::path scene = args.scene.empty() ? DefaultSceneDir() : std::filesystem::path(args.scene);
  if (scene.empty()) {
    PrintError("the demo tour is not in share/rada/scenes next to the program; give --scene");
    return 2;
  }
  const TourCheck check(ComponentRegistry::Global());
  std::vector<CheckMessage> messages = check.CheckScene(scene);
  for (const std::string& file : args.scenarios) {
    try {
      const Scenario scenario = Scenario::LoadFile(file);
      for (CheckMessage& m : check.CheckScenario(scenario, scene)) messages.push_back(std::move(m));
    } catch (const json::InputError& e) {
      messages.push_back({"", false, e.what()});
    }
  }
  for (const CheckMessage& m : messages) PrintError(m.Format());
  if (TourCheck::HasErrors(messages)) return 2;
  const bool warned = std::any_of(messages.begin(), messages.end(), [](const CheckMessage& m) { return !m.note; });
  std::cout << "The tour is sound" << (messages.empty() ? "" : warned ? " (with warnings)" : " (with notes)") << ".\n";
  return 0;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exitCode) {
  auto args = std::make_shared<CheckArgs>();
  CLI::App* check = app.add_subcommand("check", "Check a tour and its scenarios without playing them");
  check->add_option("--scene", args->scene, "Scene folder (with scene.json) or scene file; default: the demo tour")
      ->type_name("DIR");
  check->add_option("scenarios", args->scenarios, "Scenario files to check against the scene")->type_name("FILE");
  check->callback([args, &exitCode] { exitCode = RunCheck(*args); });
}

}  // namespace rada
