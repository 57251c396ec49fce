#include "host/cli/PlayCommand.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/autopilot/Autopilot.h"
#include "host/check/ResumeCheck.h"
#include "host/check/TourCheck.h"
#if RADA_HAS_DETECTOR
#include "host/camera/CameraFeed.h"
#endif
#include "host/cli/Cli.h"
#include "host/cli/FrameRecorder.h"
#include "host/cli/RunArguments.h"
#include "host/device/DataFolderLock.h"
#include "host/device/SimCapture.h"
#include "host/report/RunRecorder.h"
#include "host/scenario/EndScreenReport.h"
#include "host/scenario/Hud.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/Json.h"
#include "loader/SceneLoader.h"
#include "platform/Compat.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "tour/Registration.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

struct PlayArguments {
  RunArguments run;
  bool quiet = false;
  bool autopilot = false;
  std::string speed = "1.2..1.6";
  double noise = 3;
  int wrong = 0;
  std::string report;
  bool resumeCheck = false;
  std::string frames;     // folder for the screen as pictures; empty: none
  double every = 10;      // seconds of simulated time between numbered frames
  std::string camera;     // a video file or a folder of pictures the camera sees; empty: none
  double cameraFps = 30;  // pictures a second of a camera folder
};

// The scenario file, or the autopilot's walk through the tour of the scene.
Scenario LoadScenario(const PlayArguments& args, const ResolvedRun& run) {
  if (!args.autopilot) return Scenario::LoadFile(run.scenarioFile);
  AutopilotOptions pilot;
  std::string error;
  if (!ParseSpeedRange(args.speed, pilot.speedMin, pilot.speedMax, error)) throw json::InputError("--speed: " + error);
  pilot.noise = args.noise;
  pilot.wrongTries = args.wrong;
  return Scenario::Parse(AutopilotScenarioText(pilot), "(autopilot)", run.sceneDirectory);
}

// What a designer follows on the console: sounds and animations as they start, the station the
// player heads for, the end screen once it appears, and the HUD at the end. On a terminal the
// station line is rewritten in place; elsewhere every line goes out as it is written.
class Console {
 public:
  explicit Console(bool tty) : tty_(tty) {}

  void Line(const std::string& text) {
    ClearStatus();
    std::cout << text << '\n';
  }

  void Trace(double seconds, const std::string& text) {
    Line("[" + std::to_string(static_cast<long long>(seconds)) + " s] " + text);
  }

  void Progress(ScenarioRunner& r) {
    ShowEndScreen(r);
    const std::string station = r.running() ? r.CurrentStation() : "(the application is closed)";
    const std::string line =
        "[" + std::to_string(static_cast<long long>(r.time())) + " s] " + (station.empty() ? "-" : station);
    if (tty_) {
      std::cout << "\r\033[K" << line << std::flush;
      statusShown_ = true;
    } else if (station != shownStation_) {
      std::cout << line << '\n';
    }
    shownStation_ = station;
  }

  // Prints the end screen once, in the first report after it has appeared.
  void ShowEndScreen(ScenarioRunner& r) {
    if (endShown_ || !r.running()) return;
    const std::optional<EndScreenReport> report = ReadEndScreen(r.scene());
    if (!report) return;
    endShown_ = true;
    for (const std::string& l : report->Lines()) Line(l);
  }

  void ShowEnd(ScenarioRunner& r) {
    ShowEndScreen(r);
    Line("At the end (" + FormatSeconds(r.time()) + " s of simulated time), the HUD shows:");
    if (!r.running()) {
      Line("  (the application is not running)");
      return;
    }
    // Once the game has ended there is no next destination, whatever the HUD still holds.
    std::vector<const GameObject*> leaveOut;
    if (endShown_) {
      for (const char* element : {"_nextLocationName", "_nextLocationAddress"}) {
        std::string error;
        if (const GameObject* o = Hud::Find(r.scene(), element, error)) leaveOut.push_back(o);
      }
    }
    for (const std::string& t : Hud::VisibleTexts(r.scene(), leaveOut)) Line("  " + t);
  }

  // Ends a station line left open on the terminal, before an error or the exit.
  void ClearStatus() {
    if (!statusShown_) return;
    std::cout << "\r\033[K";
    statusShown_ = false;
  }

 private:
  // Seconds with two decimals, never in exponent form ("2045.47").
  static std::string FormatSeconds(double s) { return fmt::format("{:.2f}", s); }

  bool tty_;
  bool statusShown_ = false;
  bool endShown_ = false;
  std::string shownStation_;
};

int Play(const PlayArguments& args) {
  RegisterAllComponents();
  RegisterAllSteps();
  RegisterAutopilotSteps(StepRegistry::Global());
  const bool tty = IsTerminal(STDOUT_FILENO);
  // Someone reading the output through a pipe or a file sees each line as it is written.
  if (!tty) std::cout << std::unitbuf;
  Console console(tty);
  std::optional<ResolvedRun> run;
  try {
    CheckOutputPath("--report", args.report);
    CheckOutputPath("--frames", args.frames);
    if (!RADA_HAS_RENDERER && !args.frames.empty()) throw UsageError(std::string("--frames: ") + kNoRenderer);
    if (!RADA_HAS_DETECTOR && !args.camera.empty()) {
      throw UsageError("--camera: this build has no picture detector (OpenCV); use the desktop build");
    }
    run = ResolveRun(args.run);
  } catch (const UsageError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
  // A fresh data folder that stayed empty (the run never started) is not left behind.
  auto dropEmptyDataFolder = [&] {
    std::error_code ec;
    if (run->freshDataDirectory) fs::remove(run->options.dataDirectory, ec);
  };
  // At the end a fresh data folder stays only when it holds a save to resume, and says so; its
  // photos go with it otherwise.
  auto leaveDataFolder = [&] {
    if (!run->freshDataDirectory) return;
    const fs::path& dir = run->options.dataDirectory;
    std::error_code ec;
    if (fs::exists(dir / "store.json", ec)) {
      // Said even with --quiet: the folder stays on the disk.
      console.Line("The data folder " + dir.string() + " holds a save to resume: rada play --data-dir " + dir.string());
      return;
    }
    fs::remove_all(dir, ec);
  };
  // Two runs on one data folder would overwrite each other's saves; the second stops here.
  std::optional<DataFolderLock> lock;
  try {
    // A fresh folder is this run's alone (mkdtemp).
    if (!run->freshDataDirectory) lock.emplace(run->options.dataDirectory);
  } catch (const std::exception& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
  if (args.autopilot && !args.run.scenario.empty()) {
    PrintError("give either --scenario or --autopilot; the autopilot plays the tour in place of a scenario");
    dropEmptyDataFolder();
    return kExitBadInput;
  }
  try {
    Scenario scenario = LoadScenario(args, *run);
    // The checks of `rada check`, warnings included, before the first frame: a scene fault or a
    // name the scenario uses is said now, not when the player gets there. The checks and the run
    // load through one loader, so no picture or sound is read twice.
    SceneLoader loader(ComponentRegistry::Global());
    run->options.loader = &loader;
    const TourCheck check(ComponentRegistry::Global());
    std::vector<CheckMessage> problems = check.CheckScene(run->options.scene, &loader);
    for (CheckMessage& m : check.CheckScenario(scenario, run->options.scene, &loader)) problems.push_back(std::move(m));
    // Notes are for `rada check`: they say what the tour does as written.
    for (const CheckMessage& m : problems) {
      if (!m.note) PrintError(m.Format());
    }
    if (TourCheck::HasErrors(problems)) {
      dropEmptyDataFolder();
      return kExitBadInput;
    }
    ScenarioRunner runner(run->options, ComponentRegistry::Global());
#if RADA_HAS_DETECTOR
    std::optional<CameraFeed> camera;
    if (!args.camera.empty()) {
      camera.emplace(args.camera, args.cameraFps);
      camera->Attach(runner);
      if (!args.quiet) {
        console.Line("The camera sees " + args.camera + " at " + fmt::format("{:g}", camera->framesPerSecond()) +
                     " frames a second");
      }
    }
#endif
    std::optional<FrameRecorder> frames;
    if (!args.frames.empty()) {
      frames.emplace(args.frames, args.every);
      frames->Attach(runner);
      if (!args.quiet && frames->removed() > 0) {
        console.Line("Removed " + std::to_string(frames->removed()) + " pictures an earlier run left in " +
                     args.frames);
      }
    }
    std::unique_ptr<RunRecorder> recorder;
    if (!args.report.empty()) {
      recorder = std::make_unique<RunRecorder>(runner);
      if (frames) recorder->FollowFrames(&frames->written());
    }
    std::unique_ptr<ResumeCheck> resumes;
    if (args.resumeCheck) resumes = std::make_unique<ResumeCheck>(runner, ComponentRegistry::Global());
    if (!args.quiet) {
      if (run->freshDataDirectory) {
        console.Line("Playing with a fresh data folder: " + run->options.dataDirectory.string());
      }
      runner.onTrace.Add([&](double seconds, const std::string& text) { console.Trace(seconds, text); });
      runner.onProgress.Add([&](ScenarioRunner& r) { console.Progress(r); });
    }
    const RunResult result = runner.Run(scenario);
    if (frames) {
      frames->Finish(runner);
      if (!args.quiet) {
        console.Line("Wrote " + std::to_string(frames->written().size()) + " pictures into " + args.frames);
      }
    }
    if (recorder) {
      recorder->Finish(result == RunResult::Failed ? runner.failure() : "");
      recorder->WriteHtml(args.report);
      if (!args.quiet) console.Line("Wrote the report to " + args.report);
    }
#if RADA_HAS_DETECTOR
    if (camera && !args.quiet) {
      console.Line("The picture detector looked at " + std::to_string(camera->framesDetected()) + " camera frames");
    }
#endif
    if (!args.quiet) console.ShowEnd(runner);
    if (result == RunResult::Failed) {
      PrintError(runner.failure());
      leaveDataFolder();
      return kExitFailed;
    }
    if (resumes) {
      for (const std::string& f : resumes->failures()) PrintError("resume check: " + f);
      if (!resumes->failures().empty()) {
        leaveDataFolder();
        return kExitFailed;
      }
      if (!args.quiet) {
        console.Line("Resume check: " + std::to_string(resumes->savesChecked()) +
                     " saves resumed at the same station with the same timer counters.");
      }
    }
    if (!args.quiet && !run->freshDataDirectory) {
      for (const std::string& p : runner.device().gallery.saved()) {
        console.Line("A photo was saved to the gallery: " + (runner.device().gallery.root() / p).string());
      }
    }
    if (!args.quiet) console.Line("The scenario ran to its end.");
    leaveDataFolder();
    return kExitCompleted;
  } catch (const json::InputError& e) {
    console.ClearStatus();
    dropEmptyDataFolder();
    PrintError(e.what());
    return kExitBadInput;
  } catch (const std::exception& e) {
    // Anything else that stops the run (a file system error, say) is reported, not a crash.
    console.ClearStatus();
    leaveDataFolder();
    PrintError(std::string("the run stopped: ") + e.what());
    return kExitBadInput;
  }
}

}  // namespace

Subcommand AddPlayCommand(CLI::App& app) {
  auto args = std::make_shared<PlayArguments>();
  CLI::App* play = app.add_subcommand("play", "Load a scene and play a scenario on it");
  AddRunOptions(*play, args->run);
  play->add_flag("--quiet", args->quiet, "Print nothing but errors, and the data folder a save to resume was left in");
  play->add_flag("--autopilot", args->autopilot, "Play the tour from its scene alone, in place of a scenario");
  CLI::Option* autopilot = play->get_option("--autopilot");
  play->add_option("--speed", args->speed, "Autopilot: walking speed MIN..MAX in m/s, drawn per leg")
      ->type_name("MIN..MAX")
      ->needs(autopilot)
      ->capture_default_str();
  play->add_option("--noise", args->noise, "Autopilot: GPS error in metres")
      ->check(CLI::Range(0.0, 1000.0))
      ->needs(autopilot)
      ->capture_default_str();
  play->add_option("--wrong", args->wrong, "Autopilot: wrong tries before a puzzle's right answer")
      ->check(CLI::Range(0, 100))
      ->needs(autopilot)
      ->capture_default_str();
  play->add_option("--report", args->report, "Write a self-contained HTML report of the run to FILE")
      ->type_name("FILE");
  play->add_flag("--resume-check", args->resumeCheck,
                 "After every save, start a second game from it and compare its station and timer counters");
  CLI::Option* frames = play->add_option("--frames", args->frames,
                                         "Write the screen as PNG files into DIR: numbered frames, and one at each "
                                         "station arrival, held picture, placed content, photo and the end screen")
                            ->type_name("DIR");
  play->add_option("--every", args->every, "With --frames: seconds of simulated time between numbered frames")
      ->check(PositiveSeconds())
      ->needs(frames)
      ->capture_default_str();
  CLI::Option* camera =
      play->add_option("--camera", args->camera,
                       "What the phone's camera sees: a video file (MJPG in .avi, for one) or a folder of PNG or JPEG "
                       "pictures; the picture detector decides which printed pictures the AR service finds")
          ->type_name("VIDEO");
  play->add_option("--camera-fps", args->cameraFps, "With --camera FOLDER: pictures a second")
      ->check(CLI::Range(0.01, 1000.0))
      ->needs(camera)
      ->capture_default_str();
  return Subcommand{play, [args] { return Play(*args); }};
}

}  // namespace rada
