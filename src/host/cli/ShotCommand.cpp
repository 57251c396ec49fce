#include "host/cli/ShotCommand.h"

#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/RunArguments.h"
#include "host/device/DataFolderLock.h"
#include "host/loader/Json.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/device/Storage.h"
#include "platform/device/WholeFile.h"
#include "platform/scene/ComponentRegistry.h"
#include "render/Renderer.h"
#include "tour/Registration.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

struct ShotArguments {
  RunArguments run;
  double at = 0;  // seconds of simulated time
  std::string out;
};

int Shot(const ShotArguments& args) {
  RegisterAllComponents();
  RegisterAllSteps();
  std::optional<ResolvedRun> run;
  try {
    run = ResolveRun(args.run);
  } catch (const UsageError& e) {
    std::cerr << e.what() << '\n';
    return kExitBadInput;
  }
  std::optional<DataFolderLock> lock;
  try {
    if (!run->freshDataDirectory) lock.emplace(run->options.dataDirectory);
  } catch (const std::exception& e) {
    std::cerr << "rada: " << e.what() << '\n';
    return kExitBadInput;
  }
  // A data folder made for this one picture goes with it.
  struct DropFresh {
    const ResolvedRun& run;
    ~DropFresh() {
      std::error_code ec;
      if (run.freshDataDirectory) fs::remove_all(run.options.dataDirectory, ec);
    }
  } dropFresh{*run};
  try {
    Scenario scenario = Scenario::LoadFile(run->scenarioFile);
    ScenarioRunner runner(run->options, ComponentRegistry::Global());
    bool drawn = false;
    runner.beforeFrame = [&](ScenarioRunner& r) {
      if (r.time() + r.frameTime() + 1e-9 >= args.at) r.device().capture.RequestFrame();
    };
    runner.afterFrame = [&](ScenarioRunner& r) {
      if (!r.device().capture.frameRequested()) return;
      drawn = true;
      r.Stop();
    };
    const RunResult result = runner.Run(scenario);
    if (result == RunResult::Failed) {
      std::cerr << runner.failure() << '\n';
      return kExitFailed;
    }
    if (!drawn) {
      if (!runner.running()) {
        std::cerr << fmt::format("rada shot: the application is closed at {:.3f} s; nothing to draw\n", runner.time());
        return kExitFailed;
      }
      // The scenario ended first: its last frame is what the screen shows from then on.
      std::cerr << fmt::format("rada shot: the scenario ends at {:.3f} s, before {} s; drawing its last frame\n",
                               runner.time(), args.at);
      runner.device().capture.Render(runner.scene(), runner.device().CameraViewNow());
    }
    RgbaImage frame;
    runner.device().capture.renderer()->ReadFrame(frame);
    std::vector<uint8_t> png;
    std::string error;
    if (!runner.device().capture.EncodeToPNG(frame, png, error)) {
      std::cerr << "rada shot: " << error << '\n';
      return kExitFailed;
    }
    try {
      WriteWholeFile(args.out, BytesOf(png), WholeFileOptions{.replace = true, .syncFolder = false});
    } catch (const StorageError& e) {
      std::cerr << "rada shot: cannot write the picture: " << e.what() << '\n';
      return kExitBadInput;
    }
    return kExitCompleted;
  } catch (const json::InputError& e) {
    std::cerr << e.what() << '\n';
    return kExitBadInput;
  } catch (const std::exception& e) {
    std::cerr << "rada: the run stopped: " << e.what() << '\n';
    return kExitBadInput;
  }
}

}  // namespace

Subcommand AddShotCommand(CLI::App& app) {
  auto args = std::make_shared<ShotArguments>();
  CLI::App* shot = app.add_subcommand("shot", "Play a scenario up to a moment and draw that frame as a PNG file");
  AddRunOptions(*shot, args->run);
  shot->add_option("--at", args->at, "Seconds of simulated time at which the frame is drawn")
      ->required()
      ->check(CLI::NonNegativeNumber);
  shot->add_option("OUT", args->out, "The PNG file to write")->required();
  return Subcommand{shot, [args] { return Shot(*args); }};
}

}  // namespace rada
