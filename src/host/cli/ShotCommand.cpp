/*
 * Plays a scenario up to the asked moment and saves the picture of that frame. AddShotCommand
 * binds the options to a shared ShotArguments and hands back a closure that calls Shot. Shot
 * resolves the options, locks a data folder the user named, and steers the run through two frame
 * hooks: one requests a picture before the wanted frame, the other stops the run after it. When
 * the run ends sooner, its last frame is rendered directly. A build without the renderer reports
 * that and does nothing else.
 */
#include "host/cli/ShotCommand.h"

#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/Cli.h"
#include "host/cli/RunArguments.h"
#include "host/device/DataFolderLock.h"
#include "host/device/SimCapture.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/Json.h"
#include "platform/device/Storage.h"
#include "platform/device/WholeFile.h"
#include "platform/scene/ComponentRegistry.h"
#if RADA_HAS_RENDERER
#include "render/Renderer.h"
#endif
#include "tour/Registration.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

struct ShotArguments {
  RunArguments run;
  double at = 0;  // seconds of simulated time
  std::string out;
  // Also the frame's draw list, its picture paths relative to the scene's folder: what the
  // page's canvas is checked against.
  std::string drawList;
};

int Shot([[maybe_unused]] const ShotArguments& args) {
#if !RADA_HAS_RENDERER
  PrintError(std::string("shot: ") + kNoRenderer);
  return kExitBadInput;
#else
  RegisterAllComponents();
  RegisterAllSteps();
  // Optional because it is filled inside the try block but needed until the function returns.
  std::optional<ResolvedRun> run;
  try {
    // The output paths are checked before ResolveRun, so a mistyped OUT is refused before a
    // temporary folder is made or a scenario is played.
    CheckOutputPath("OUT", args.out);
    if (!args.drawList.empty()) CheckOutputPath("--draw-list", args.drawList);
    run = ResolveRun(args.run);
  } catch (const UsageError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
  // Held until Shot returns, which covers the whole run. A folder made for this run has a name no
  // other run was given, so it needs no lock.
  std::optional<DataFolderLock> lock;
  try {
    if (!run->freshDataDirectory) lock.emplace(run->options.dataDirectory);
  } catch (const std::exception& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
  // A data folder made for this one picture goes with it.
  struct DropFresh {
    // The reference stays valid in the destructor because `run` is declared earlier and so
    // destroyed later. The runner lives inside the try block below and is gone before the folder
    // is removed.
    const ResolvedRun& run;
    ~DropFresh() {
      // A failed removal is ignored, since an exception must not leave a destructor.
      std::error_code ec;
      if (run.freshDataDirectory) fs::remove_all(run.options.dataDirectory, ec);
    }
  } dropFresh{*run};
  try {
    Scenario scenario = Scenario::LoadFile(run->scenarioFile);
    ScenarioRunner runner(run->options, ComponentRegistry::Global());
    bool drawn = false;
    runner.beforeFrame.Add([&](ScenarioRunner& r) {
      // The sum is the time the coming frame will reach. With --at 1 and a frame time of 1/30 s,
      // the request falls in the frame that starts at 29/30 s; the 1e-9 keeps rounding in the
      // added-up time from delaying it by a frame.
      if (r.time() + r.frameTime() + 1e-9 >= args.at) r.device().capture.RequestFrame();
    });
    runner.afterFrame.Add([&](ScenarioRunner& r) {
      // The request made before this frame still stands, so this is the wanted frame and the rest
      // of the scenario need not be played.
      if (!r.device().capture.frameRequested()) return;
      drawn = true;
      r.Stop();
    });
    const RunResult result = runner.Run(scenario);
    if (result == RunResult::Failed) {
      PrintError(runner.failure());
      return kExitFailed;
    }
    // The run did not fail, yet it ended before the moment: either the application closed, which
    // leaves nothing to draw, or the scenario was shorter than --at, which gives a notice and
    // still a picture.
    if (!drawn) {
      if (!runner.running()) {
        PrintError(fmt::format("shot: the application is closed at {:.3f} s; nothing to draw", runner.time()));
        return kExitFailed;
      }
      // The scenario ended first: its last frame is what the screen shows from then on.
      PrintError(fmt::format("shot: the scenario ends at {:.3f} s, before {} s; drawing its last frame", runner.time(),
                             args.at));
      runner.device().capture.Render(runner.scene(), runner.device().CameraViewNow(), runner.device().screen.width(),
                                     runner.device().screen.height());
    }
    std::vector<uint8_t> listBytes;
    if (!args.drawList.empty()) {
      Renderer& renderer = *runner.device().capture.renderer();
      const fs::path& scene = run->options.scene;
      // Set before Build, which is what makes the picture paths in the list relative. The scene
      // option may name the folder or the file in it, so both forms lead to the folder.
      renderer.builder().options.assetRoot = (fs::is_directory(scene) ? scene : scene.parent_path()).string();
      DrawList list;
      renderer.builder().Build(runner.scene(), runner.device().CameraViewNow(), renderer.width(), renderer.height(),
                               list);
      // Paints the list just built, so that the PNG read back below shows exactly the list that is
      // saved beside it.
      renderer.Paint(list);
      // Copied because `list` ends with this block, while the file is written only after the PNG.
      listBytes.assign(list.data(), list.data() + list.size());
    }
    RgbaImage frame;
    runner.device().capture.renderer()->ReadFrame(frame);
    std::vector<uint8_t> png;
    std::string error;
    if (!runner.device().capture.EncodeToPNG(frame, png, error)) {
      PrintError("shot: " + error);
      return kExitFailed;
    }
    try {
      // An existing file is replaced. The picture goes first, so when it cannot be written no draw
      // list is written either.
      WriteWholeFile(args.out, BytesOf(png), WholeFileOptions{.replace = true, .syncFolder = false});
    } catch (const StorageError& e) {
      PrintError(std::string("shot: cannot write the picture: ") + e.what());
      return kExitBadInput;
    }
    if (!args.drawList.empty()) {
      try {
        WriteWholeFile(args.drawList, BytesOf(listBytes), WholeFileOptions{.replace = true, .syncFolder = false});
      } catch (const StorageError& e) {
        PrintError(std::string("shot: cannot write the draw list: ") + e.what());
        return kExitBadInput;
      }
    }
    std::cout << fmt::format("Wrote the frame at {:.3f} s of simulated time to {}\n", runner.time(), args.out);
    return kExitCompleted;
  } catch (const json::InputError& e) {
    PrintError(e.what());
    return kExitBadInput;
  } catch (const std::exception& e) {
    PrintError(std::string("the run stopped: ") + e.what());
    return kExitBadInput;
  }
#endif
}

}  // namespace

Subcommand AddShotCommand(CLI::App& app) {
  // Shared with the closure below: CLI11 fills it after this function has returned, and Shot reads
  // it later still.
  auto args = std::make_shared<ShotArguments>();
  CLI::App* shot = app.add_subcommand("shot", "Play a scenario up to a moment and draw that frame as a PNG file");
  AddRunOptions(*shot, args->run);
  shot->add_option("--at", args->at, "Seconds of simulated time at which the frame is drawn")
      ->required()
      ->check(CLI::NonNegativeNumber);
  // Hidden: for the test that the page's canvas draws a list as this program does.
  shot->add_option("--draw-list", args->drawList)->group("")->type_name("FILE");
  shot->add_option("OUT", args->out, "The PNG file to write")->type_name("FILE")->required();
  return Subcommand{shot, [args] { return Shot(*args); }};
}

}  // namespace rada
