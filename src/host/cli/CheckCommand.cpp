/*
 * Runs one of two checks on a tour and turns the findings into printed messages and an exit code,
 * 0 or 2. RunCheck picks the scene, then either passes it to the picture check or gathers messages
 * from TourCheck, first on the scene and then on each scenario file. Warnings and notes are
 * printed but leave the code at 0. The picture check works only in a build with RADA_HAS_DETECTOR;
 * others answer with an error.
 */
#include "host/cli/CheckCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>

#include "host/check/TourCheck.h"
#if RADA_HAS_DETECTOR
#include "detect/PictureViews.h"
#include "host/camera/PictureCheck.h"
#include "loader/SceneLoader.h"
#include "platform/scene/Scene.h"
#endif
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
  bool pictures = false;
  std::string writeViews;  // folder for the picture check's views; empty: none
};

// The reference pictures seen as the phone would see them, and the detector run on every view.
int RunPictureCheck(const CheckArgs& args, const std::filesystem::path& scene) {
#if RADA_HAS_DETECTOR
  // Looked at before the scene is loaded and the detector runs, so a wrong folder costs no
  // waiting. With ec the call returns false instead of throwing, and a missing folder is refused,
  // not made.
  if (!args.writeViews.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(args.writeViews, ec)) {
      PrintError("--write-views: " + args.writeViews + " is not a folder");
      return 2;
    }
  }
  Scene loaded;
  SceneLoader loader(ComponentRegistry::Global());
  try {
    // Unlike the tour check, this one stops at a scene that loaded only in part, since the rest
    // may hold pictures.
    loader.LoadFile(loaded, scene);
  } catch (const SceneErrors& e) {
    for (const std::string& m : e.messages()) PrintError(m);
    return 2;
  } catch (const json::InputError& e) {
    PrintError(e.what());
    return 2;
  }
  const std::vector<ReferencePictureEntry> pictures = ReferencePicturesOf(loaded);
  if (pictures.empty()) {
    PrintError(scene.string() + ": the scene has no reference pictures to check");
    return 2;
  }
  std::cout << "Checking " << pictures.size() << " reference pictures in " << detect::PictureViews::CheckViews().size()
            << " views each...\n"
            << std::flush;
  PictureCheckResult result;
  try {
    result = PictureCheck().Run(pictures, args.writeViews);
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 2;
  }
  for (const std::string& line : result.Lines()) std::cout << line << "\n";
  std::cout << std::flush;
  for (const std::string& m : result.Messages()) PrintError(m);
  if (!result.Passes()) return 2;
  std::cout << "Every picture is found within " << PictureCheckResult::kGoalDistance << " m and "
            << PictureCheckResult::kGoalAngle << "°, and none is taken for another.\n";
  return 0;
#else
  (void)args;
  (void)scene;
  PrintError("check --pictures: this build has no picture detector (OpenCV); use the desktop build");
  return 2;
#endif
}

int RunCheck(const CheckArgs& args) {
  RegisterAllComponents();
  RegisterAllSteps();
  const std::filesystem::path scene = args.scene.empty() ? DefaultSceneDir() : std::filesystem::path(args.scene);
  if (scene.empty()) {
    PrintError("the demo tour is not in share/rada/scenes next to the program; give --scene");
    return 2;
  }
  // Takes the place of the tour check, so scenario files given along with it are not read.
  if (args.pictures) return RunPictureCheck(args, scene);
  const TourCheck check(ComponentRegistry::Global());
  std::vector<CheckMessage> messages = check.CheckScene(scene);
  for (const std::string& file : args.scenarios) {
    try {
      const Scenario scenario = Scenario::LoadFile(file);
      // Each call loads the scene anew, so one scenario's overrides do not reach the next.
      for (CheckMessage& m : check.CheckScenario(scenario, scene)) messages.push_back(std::move(m));
    } catch (const json::InputError& e) {
      // A scenario file with bad input becomes a message, and the files after it are still
      // checked.
      messages.push_back({"", false, e.what()});
    }
  }
  for (const CheckMessage& m : messages) PrintError(m.Format());
  if (TourCheck::HasErrors(messages)) return 2;
  // No errors are left at this point, so a message that is not a note is a warning. One note alone
  // gives "(with notes)"; a note and a warning give "(with warnings)".
  const bool warned = std::any_of(messages.begin(), messages.end(), [](const CheckMessage& m) { return !m.note; });
  std::cout << "The tour is sound" << (messages.empty() ? "" : warned ? " (with warnings)" : " (with notes)") << ".\n";
  return 0;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exitCode) {
  // The callback's copy keeps the fields alive for the options, which write to them after this
  // function has returned.
  auto args = std::make_shared<CheckArgs>();
  CLI::App* check = app.add_subcommand("check", "Check a tour and its scenarios without playing them");
  check->add_option("--scene", args->scene, "Scene folder (with scene.json) or scene file; default: the demo tour")
      ->type_name("DIR");
  check->add_option("scenarios", args->scenarios, "Scenario files to check against the scene")->type_name("FILE");
  CLI::Option* pictures = check->add_flag(
      "--pictures", args->pictures,
      "Check the reference pictures instead: views of each as the phone would see it, 0.3 to 2 m, turned 0 to 60°, "
      "dim, bright and covered; how many views find it, and pictures too plain or too alike");
  // The parser refuses this option without --pictures, where it would have no effect.
  check->add_option("--write-views", args->writeViews, "With --pictures: write every view as a PNG file into DIR")
      ->type_name("DIR")
      ->needs(pictures);
  check->callback([args, &exitCode] { exitCode = RunCheck(*args); });
}

}  // namespace rada
