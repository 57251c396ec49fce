/*
 * Turns the command line of calibrate into a calibration, prints its table and sets the exit code.
 * AddCalibrateCommand binds the options to a CalibrateArgs shared with the callback, and
 * RunCalibrate reads it once parsing is done. The result comes from one of two sources, files
 * merged or runs played, and is printed and written the same way from then on. Bad input or a
 * failed write gives 2, unfinished runs give 1.
 */
#include "host/cli/CalibrateCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/autopilot/Autopilot.h"
#include "host/calibrate/Calibration.h"
#include "host/calibrate/CalibrationFile.h"
#include "host/cli/Cli.h"
#include "host/cli/RunArguments.h"
#include "loader/Json.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/Compat.h"
#include "platform/device/Storage.h"
#include "platform/device/WholeFile.h"
#include "tour/Registration.h"

namespace rada {

namespace {

struct CalibrateArgs {
  std::string scene;
  int runs = 100;
  int jobs = 0;
  std::string speed = "1.2..1.6";
  double noise = 3;
  int wrong = 0;
  uint64_t seed = 1;
  std::string json;
  std::string reportDir;
  std::string people;
  std::vector<std::string> merge;
};

int RunCalibrate(const CalibrateArgs& args) {
  RegisterAllComponents();
  RegisterAllSteps();
  RegisterAutopilotSteps(StepRegistry::Global());
  try {
    // Checked before anything is played, so that a bad output path is found now and not after
    // hundreds of runs.
    CheckOutputPath("--json", args.json);
    CheckOutputPath("--report-dir", args.reportDir);
  } catch (const UsageError& e) {
    PrintError(e.what());
    return 2;
  }
  try {
    CalibrationResult result;
    // With files to merge nothing is played, and the options on scene, runs, speed, noise and
    // people are not read.
    if (!args.merge.empty()) {
      result = MergeCalibrationFiles(args.merge);
    } else {
      CalibrationOptions o;
      o.scene = args.scene.empty() ? DefaultSceneDir() : std::filesystem::path(args.scene);
      if (o.scene.empty()) {
        PrintError("the demo tour is not in share/rada/scenes next to the program; give --scene");
        return 2;
      }
      o.runs = args.runs;
      // Unless told, as many threads as the cores and the memory allow.
      o.jobs = args.jobs > 0 ? args.jobs : 1024;
      // The notice is set only for a number the user gave, since the 1024 above is merely a
      // ceiling and no request.
      if (args.jobs > 0) o.notice = [](const std::string& note) { std::cerr << "rada: " << note << '\n'; };
      o.seed = args.seed;
      o.reportDirectory = args.reportDir;
      std::string error;
      if (!ParseSpeedRange(args.speed, o.pilot.speedMin, o.pilot.speedMax, error)) {
        PrintError("--speed: " + error);
        return 2;
      }
      o.pilot.noise = args.noise;
      o.pilot.wrongTries = args.wrong;
      if (!args.people.empty()) ReadPeopleModel(json::ParseFile(args.people), o.pilot.people);
      // Asked once and copied into the callback, which then prints nothing when the standard error
      // is a file or pipe, where the redrawn bars would pile up.
      const bool tty = IsTerminal(STDERR_FILENO);
      // The progress bar: runs done of all, redrawn in place.
      auto progress = [tty](int done, int all) {
        if (!tty) return;
        constexpr int kWidth = 40;
        // Whole-number division rounds down, so the bar is full only at the last run: 25 of 100
        // gives 10 marks, 99 of 100 gives 39. With all at 0 the bar is full and the division is
        // avoided.
        const int filled = all > 0 ? done * kWidth / all : kWidth;
        std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
                  << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << done << "/" << all << " runs"
                  << std::flush;
        if (done == all) std::cerr << '\n';
      };
      result = Calibration::Run(o, progress);
    }
    // With --json - the standard output is the JSON alone; the table goes to the standard error.
    const bool jsonToStdout = args.json == "-";
    (jsonToStdout ? std::cerr : std::cout) << result.Table();
    if (jsonToStdout) {
      std::cout << result.Json() << std::flush;
    } else if (!args.json.empty()) {
      try {
        // The table is out by now, so a failed write still leaves the figures on the screen. The
        // catch here names the file as the cause, not the calibration.
        WriteWholeFile(args.json, result.Json(), WholeFileOptions{.replace = true, .syncFolder = false});
      } catch (const StorageError& e) {
        PrintError(std::string("cannot write the calibration file: ") + e.what());
        return 2;
      }
      std::cout << "Wrote the figures to " << args.json << '\n';
    }
    return result.finishedRuns() == static_cast<int>(result.runs.size()) ? 0 : 1;
  } catch (const json::InputError& e) {
    PrintError(e.what());
    return 2;
  } catch (const std::exception& e) {
    PrintError(std::string("the calibration stopped: ") + e.what());
    return 2;
  }
}

}  // namespace

void AddCalibrateCommand(CLI::App& app, int& exitCode) {
  // Shared because the options keep references to these fields and the callback runs after this
  // function has returned; the callback's copy keeps them alive. exitCode is held by reference and
  // must outlive the parsing.
  auto args = std::make_shared<CalibrateArgs>();
  CLI::App* c = app.add_subcommand("calibrate", "Play the tour by autopilot many times and rate the end screen");
  c->add_option("--scene", args->scene, "Scene folder (with scene.json) or scene file; default: the demo tour")
      ->type_name("DIR");
  c->add_option("--runs", args->runs, "Playthroughs")->check(CLI::Range(1, 1000000))->capture_default_str();
  c->add_option("--jobs", args->jobs, "Threads, at most the cores and as many as the memory holds; default: that many")
      ->check(CLI::Range(1, 1024));
  c->add_option("--speed", args->speed, "Walking speeds a player may have, MIN..MAX in m/s")
      ->type_name("MIN..MAX")
      ->capture_default_str();
  c->add_option("--noise", args->noise, "GPS error in metres")->check(CLI::Range(0.0, 1000.0))->capture_default_str();
  c->add_option("--people", args->people, "A model of people (JSON; see docs/tools.md) in place of the default one")
      ->type_name("FILE");
  c->add_option("--wrong", args->wrong, "Wrong tries every board gets on top of the model's")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  c->add_option("--seed", args->seed, "Seed of the first run; run i plays with SEED + i")->capture_default_str();
  c->add_option("--json", args->json,
                "Also write the figures and every run's as JSON to FILE (- for the standard output)")
      ->type_name("FILE");
  c->add_option("--report-dir", args->reportDir, "Write an HTML report of every run into DIR (run-SEED.html)")
      ->type_name("DIR");
  // The -1 lifts the upper limit, so the option takes one file or many.
  c->add_option("--merge", args->merge, "Merge JSON files of earlier calibrations instead of playing")
      ->type_name("FILE")
      ->expected(1, -1);
  c->callback([args, &exitCode] { exitCode = RunCalibrate(*args); });
}

}  // namespace rada
