#include "host/cli/Cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "host/autopilot/Autopilot.h"
#include "host/calibrate/CalibrateCommand.h"
#include "host/check/CheckCommand.h"
#include "host/check/ResumeCheck.h"
#include "host/check/TourCheck.h"
#include "host/cli/EndScreenReport.h"
#include "host/loader/Json.h"
#include "host/loader/Registration.h"
#include "host/report/RunRecorder.h"
#include "host/scenario/Hud.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/device/Clock.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

constexpr int kExitCompleted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

fs::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "rada";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return fs::path(home) / ".local" / "share" / "rada";
  return fs::temp_directory_path() / "rada";
}

struct PlayArgs {
  std::string scene;
  std::string scenario;
  std::string dataDir;
  std::string log;
  int fps = 30;
  std::string culture = "et-EE";
  uint64_t seed = 1;
  std::string clock = SimClock::Format(SimClock::kDefaultStart);
  bool quiet = false;
  bool autopilot = false;
  std::string speed = "1.2..1.6";
  double noise = 3;
  int wrong = 0;
  std::string report;
  bool resumeCheck = false;
};

int Play(const PlayArgs& args) {
  RegisterAllComponents();
  RegisterAllSteps();
  RegisterAutopilotSteps(StepRegistry::Global());
  const bool tty = isatty(STDOUT_FILENO) != 0;
  try {
    RunOptions options;
    options.scene = args.scene.empty() ? DefaultSceneDir() : fs::path(args.scene);
    if (options.scene.empty()) {
      std::cerr << "rada: the demo tour is not in share/rada/scenes next to the program; give --scene\n";
      return kExitBadInput;
    }
    std::error_code ec;
    const fs::path sceneDir = fs::is_directory(options.scene, ec) ? options.scene : options.scene.parent_path();
    const fs::path scenarioFile = args.scenario.empty() ? sceneDir / "demo.scenario.json" : fs::path(args.scenario);
    options.dataDirectory = args.dataDir.empty() ? DefaultDataDir() : fs::path(args.dataDir);
    options.logFile = args.log;
    options.fps = args.fps;
    options.seed = args.seed;
    options.culture = args.culture;
    std::string clockError;
    const auto clock = SimClock::Parse(args.clock, clockError);
    if (!clock) throw json::InputError("--clock: " + clockError);
    options.clock = *clock;

    if (args.autopilot && !args.scenario.empty()) {
      std::cerr << "rada: give either --scenario or --autopilot; the autopilot plays the tour in place of a scenario\n";
      return kExitBadInput;
    }
    Scenario scenario = [&] {
      if (!args.autopilot) return Scenario::LoadFile(scenarioFile);
      AutopilotOptions pilot;
      std::string error;
      if (!ParseSpeedRange(args.speed, pilot.speedMin, pilot.speedMax, error))
        throw json::InputError("--speed: " + error);
      pilot.noise = args.noise;
      pilot.wrongTries = args.wrong;
      return Scenario::Parse(AutopilotScenarioText(pilot), "(autopilot)", sceneDir);
    }();
    // Names the scenario uses are checked before the first frame, not when their step runs.
    const std::vector<CheckMessage> problems =
        TourCheck(ComponentRegistry::Global()).CheckScenario(scenario, options.scene);
    for (const CheckMessage& m : problems) std::cerr << m.Format() << '\n';
    if (TourCheck::HasErrors(problems)) return kExitBadInput;
    ScenarioRunner runner(options, ComponentRegistry::Global());
    std::unique_ptr<RunRecorder> recorder;
    if (!args.report.empty()) recorder = std::make_unique<RunRecorder>(runner);
    std::unique_ptr<ResumeCheck> resumes;
    if (args.resumeCheck) resumes = std::make_unique<ResumeCheck>(runner, ComponentRegistry::Global());
    std::string shownStation;
    bool endShown = false;
    // Prints the end screen once, in the first report after it has appeared.
    auto reportEndScreen = [&](ScenarioRunner& r) {
      std::vector<std::string> lines;
      if (endShown || !r.running() || !ReadEndScreen(r.scene(), lines)) return;
      endShown = true;
      if (tty) std::cout << "\r\033[K";
      std::cout << "The end screen shows:\n";
      for (const std::string& l : lines) std::cout << "  " << l << '\n';
    };
    if (!args.quiet) {
      // A designer follows the sound and the animations on the console.
      runner.onTrace = [&](double seconds, const std::string& text) {
        if (tty) std::cout << "\r\033[K";
        std::cout << "[" << static_cast<long long>(seconds) << " s] " << text << '\n';
      };
      runner.onProgress = [&](ScenarioRunner& r) {
        reportEndScreen(r);
        const std::string station = r.running() ? r.CurrentStation() : "(the application is closed)";
        const std::string line =
            "[" + std::to_string(static_cast<long long>(r.time())) + " s] " + (station.empty() ? "-" : station);
        if (tty) {
          std::cout << "\r\033[K" << line << std::flush;
        } else if (station != shownStation) {
          std::cout << line << '\n';
        }
        shownStation = station;
      };
    }
    const RunResult result = runner.Run(scenario);
    if (recorder) {
      recorder->Finish(result == RunResult::Failed ? runner.failure() : "");
      recorder->WriteHtml(args.report);
    }
    if (!args.quiet) {
      reportEndScreen(runner);
      if (tty) std::cout << '\n';
      std::cout << "At the end (" << runner.time() << " s of simulated time), the HUD shows:\n";
      if (runner.running()) {
        for (const std::string& t : Hud::VisibleTexts(runner.scene())) std::cout << "  " << t << '\n';
      } else {
        std::cout << "  (the application is not running)\n";
      }
    }
    if (result == RunResult::Failed) {
      std::cerr << runner.failure() << '\n';
      return kExitFailed;
    }
    if (resumes) {
      for (const std::string& f : resumes->failures()) std::cerr << "resume check: " << f << '\n';
      if (!resumes->failures().empty()) return kExitFailed;
      if (!args.quiet) {
        std::cout << "Resume check: " << resumes->savesChecked()
                  << " saves resumed at the same station with the same timer counters.\n";
      }
    }
    if (!args.quiet) {
      const std::vector<std::string> photos = runner.device().gallery.AllPhotos();
      for (const std::string& p : photos) {
        std::cout << "A photo was saved to the gallery: " << (runner.device().gallery.root() / p).string() << '\n';
      }
    }
    if (!args.quiet) std::cout << "The scenario ran to its end.\n";
    return kExitCompleted;
  } catch (const json::InputError& e) {
    if (tty && !args.quiet) std::cout << '\n';
    std::cerr << e.what() << '\n';
    return kExitBadInput;
  } catch (const std::exception& e) {
    // Anything else that stops the run (a file system error, say) is reported, not a crash.
    if (tty && !args.quiet) std::cout << '\n';
    std::cerr << "rada: the run stopped: " << e.what() << '\n';
    return kExitBadInput;
  }
}

}  // namespace

// The demo tour: under the installed data folder (PREFIX/share/rada, seen from PREFIX/bin), or
// in share/rada next to the program (the build tree).
fs::path DefaultSceneDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path bin = exe.parent_path();
  for (const fs::path& data : {bin / RADA_DATA_FROM_BINDIR, bin / "share" / "rada"}) {
    const fs::path candidate = data / "scenes" / "village";
    if (fs::exists(candidate / "scene.json", ec)) return candidate.lexically_normal();
  }
  return {};
}

int RunCli(int argc, char** argv) {
  CLI::App app{"rada: the village walking tour, played on a simulated phone"};
  app.require_subcommand(1);
  PlayArgs args;
  CLI::App* play = app.add_subcommand("play", "Load a scene and play a scenario on it");
  play->add_option("--scene", args.scene, "Scene folder (with scene.json) or scene file; default: the demo tour");
  play->add_option("--scenario", args.scenario, "Scenario file; default: demo.scenario.json of the scene");
  play->add_option("--data-dir", args.dataDir,
                   "Persistent data folder (store.json); default: $XDG_DATA_HOME/rada or ~/.local/share/rada");
  play->add_option("--log", args.log, "Write every debug-log line to FILE as SECONDS<TAB>LEVEL<TAB>TEXT");
  play->add_option("--fps", args.fps, "Frames per second of simulated time (1 to 1000)")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  play->add_option("--culture", args.culture, "The phone's culture, such as et-EE or en-US")->capture_default_str();
  play->add_option("--seed", args.seed, "Seed of the random source")->capture_default_str();
  play->add_option("--clock", args.clock, "The phone's local date and time at the start, as YYYY-MM-DDTHH:MM:SS")
      ->capture_default_str();
  play->add_flag("--quiet", args.quiet, "Print nothing but errors");
  play->add_flag("--autopilot", args.autopilot, "Play the tour from its scene alone, in place of a scenario");
  play->add_option("--speed", args.speed, "Autopilot: walking speed MIN..MAX in m/s, drawn per leg")
      ->capture_default_str();
  play->add_option("--noise", args.noise, "Autopilot: GPS error in metres")
      ->check(CLI::Range(0.0, 1000.0))
      ->capture_default_str();
  play->add_option("--wrong", args.wrong, "Autopilot: wrong tries before a puzzle's right answer")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  play->add_option("--report", args.report, "Write a self-contained HTML report of the run to FILE");
  play->add_flag("--resume-check", args.resumeCheck,
                 "After every save, start a second game from it and compare its station and timer counters");
  int toolExit = -1;
  AddCheckCommand(app, toolExit);
  AddCalibrateCommand(app, toolExit);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitBadInput;
  }
  if (toolExit >= 0) return toolExit;
  if (play->parsed()) return Play(args);
  return kExitBadInput;
}

}  // namespace rada
