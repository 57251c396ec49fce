// Calibration of the demo tour by autopilot: 100 seeded playthroughs on one thread and on all
// of the machine's cores (runs per second; the speed-up is the ratio of the two), and one
// autopilot playthrough of the demo in seconds of simulated time per second of wall time
// (sim_s_per_wall_s; the goal is at least 5000).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "host/autopilot/Autopilot.h"
#include "host/calibrate/Calibration.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/TempFolder.h"
#include "tour/Registration.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

void Register() {
  RegisterAllComponents();
  RegisterAllSteps();
  RegisterAutopilotSteps(StepRegistry::Global());
}

void BM_Calibrate100(benchmark::State& state) {
  Register();
  CalibrationOptions o;
  o.scene = kVillage;
  o.runs = 100;
  o.jobs = static_cast<int>(state.range(0));
  int finished = 0;
  for (auto _ : state) {
    const CalibrationResult r = Calibration::Run(o, nullptr);
    finished = r.finishedRuns();
  }
  if (finished != o.runs) state.SkipWithError("a calibration run did not finish");
  state.counters["jobs"] = o.jobs;
  state.counters["runs_per_s"] = benchmark::Counter(o.runs * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Calibrate100)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_AutopilotDemo(benchmark::State& state) {
  Register();
  const fs::path data = test::MakeTempFolder("rada-bench-autopilot-");
  double simulated = 0;
  double wall = 0;
  for (auto _ : state) {
    fs::remove_all(data / "data");
    RunOptions options;
    options.scene = kVillage;
    options.dataDirectory = data / "data";
    Scenario scenario = Scenario::Parse(AutopilotScenarioText({}), "(autopilot)", kVillage);
    const auto start = std::chrono::steady_clock::now();
    ScenarioRunner runner(options, ComponentRegistry::Global());
    if (runner.Run(scenario) != RunResult::Completed) state.SkipWithError(runner.failure().c_str());
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += runner.time();
  }
  fs::remove_all(data);
  state.counters["sim_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_AutopilotDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace rada

BENCHMARK_MAIN();
