// Start-up: from starting the program to its first frame.
//  - the `rada` program as a whole process, `rada play` of the demo stopped by --max-time right
//    after its first frame (exit code 1 for the time limit), against `rada --version` (the cost of
//    starting the program and its libraries at all);
//    RADA_BENCH_PROGRAM in the environment names another build of the program to start;
//  - in-process, from making the scenario runner to the end of the demo's first frame: the scene
//    loaded with its pictures and voice clips, awake, enable and the first start steps.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "tour/Registration.h"

extern char** environ;

namespace rada {
namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

// Runs the program with its output thrown away; seconds from the start to its exit, or a
// negative number when it could not be started.
double RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Program() {
  const char* other = std::getenv("RADA_BENCH_PROGRAM");
  return other != nullptr ? other : RADA_PROGRAM;
}

void BM_ExecToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    bench::BenchFolder data("rada-bench-startup");
    const double seconds =
        RunProgram({Program(), "play", "--quiet", "--max-time", "0.01", "--data-dir", data.path().string()});
    if (seconds < 0) {
      state.SkipWithError(("cannot start " + Program()).c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_ExecToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ExecVersionOnly(benchmark::State& state) {
  for (auto _ : state) {
    const double seconds = RunProgram({Program(), "--version"});
    if (seconds < 0) {
      state.SkipWithError(("cannot start " + Program()).c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_ExecVersionOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_LoadToFirstFrame(benchmark::State& state) {
  RegisterAllComponents();
  RegisterAllSteps();
  for (auto _ : state) {
    bench::BenchFolder data("rada-bench-first-frame");
    Scenario scenario = Scenario::LoadFile(kVillage / "demo.scenario.json");
    const auto start = std::chrono::steady_clock::now();
    RunOptions options;
    options.scene = kVillage;
    options.dataDirectory = data.path();
    ScenarioRunner runner(options, ComponentRegistry::Global());
    double seconds = 0;
    runner.onFrame.Add([&](ScenarioRunner& r) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      r.Stop();
    });
    runner.Run(scenario);
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_LoadToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
