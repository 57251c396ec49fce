#include "host/cli/ShotCommand.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "host/loader/Json.h"
#include "host/loader/Registration.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "render/Renderer.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

// A data folder of its own for one shot, so no save file of another run is resumed.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "rada-shot-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw json::InputError("cannot make a temporary data folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

Subcommand AddShotCommand(CLI::App& app) {
  auto shared = std::make_shared<ShotArgs>();
  ShotArgs& args = *shared;
  CLI::App* shot = app.add_subcommand("shot", "Play a scenario up to a moment and draw that frame as a PNG file");
  shot->add_option("--scene", args.scene, "Scene folder (with scene.json) or scene file")->required();
  shot->add_option("--scenario", args.scenario, "Scenario file")->required();
  shot->add_option("--at", args.at, "Seconds of simulated time at which the frame is drawn")
      ->required()
      ->check(CLI::NonNegativeNumber);
  shot->add_option("OUT", args.out, "The PNG file to write")->required();
  shot->add_option("--data-dir", args.dataDir, "Persistent data folder; default: a fresh folder, removed afterwards");
  shot->add_option("--fps", args.fps, "Frames per second of simulated time (1 to 1000)")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  return Subcommand{shot, [shared] { return RunShot(*shared); }};
}

int RunShot(const ShotArgs& args) {
  RegisterAllComponents();
  RegisterAllSteps();
  try {
    std::optional<TemporaryFolder> temporary;
    if (args.dataDir.empty()) temporary.emplace();
    RunOptions options;
    options.scene = args.scene;
    options.dataDirectory = temporary ? temporary->path() : fs::path(args.dataDir);
    options.fps = args.fps;
    Scenario scenario = Scenario::LoadFile(args.scenario);
    ScenarioRunner runner(options, ComponentRegistry::Global());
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
    std::ofstream out(args.out, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
      std::cerr << args.out << ": cannot write the picture\n";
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

}  // namespace rada
