// The host's fixed-step loop: a scenario runner ticking frames of a scene on the simulated
// device. Reports microseconds per frame and heap allocations per frame, for an empty scene
// (the host's own cost) and for the demo tour while the player stands at the start point.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "AllocationCounter.h"
#include "host/loader/Registration.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/TempFolder.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

// Lets `frames` frames pass after a warm-up, and measures them.
struct Measure {
  int warmup = 30;
  int frames = 0;
  int seen = 0;
  long allocations = 0;
  std::chrono::steady_clock::time_point start;
  double seconds = 0;
};

class MeasureStep final : public ScenarioStep {
 public:
  explicit MeasureStep(Measure& m) : m_(m) {}
  bool Tick(Session&) override {
    if (m_.seen == m_.warmup) {
      m_.allocations = bench::AllocationCount();
      m_.start = std::chrono::steady_clock::now();
    }
    if (m_.seen == m_.warmup + m_.frames) {
      m_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_.start).count();
      m_.allocations = bench::AllocationCount() - m_.allocations;
      return true;
    }
    ++m_.seen;
    return false;
  }

 private:
  Measure& m_;
};

Measure* g_measure = nullptr;

void RunFrames(benchmark::State& state, const fs::path& scene) {
  RegisterAllComponents();
  RegisterAllSteps();
  StepRegistry::Global().Add("measure", [](const StepSource&) -> std::unique_ptr<ScenarioStep> {
    return std::make_unique<MeasureStep>(*g_measure);
  });
  const int frames = static_cast<int>(state.range(0));
  const fs::path data = test::MakeTempFolder("rada-bench-host-loop-");
  double totalAllocations = 0;
  double totalFrames = 0;
  double totalSeconds = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    Measure m;
    m.frames = frames;
    g_measure = &m;
    Scenario scenario = Scenario::Parse(R"({"steps": [{"measure": {}}]})", "bench.json", data);
    RunOptions options;
    options.scene = scene;
    options.dataDirectory = data;
    ScenarioRunner runner(options, ComponentRegistry::Global());
    runner.Run(scenario);
    state.SetIterationTime(m.seconds);
    totalSeconds += m.seconds;
    totalAllocations += static_cast<double>(m.allocations);
    totalFrames += frames;
  }
  fs::remove_all(data);
  state.counters["us_per_frame"] = totalSeconds * 1e6 / totalFrames;
  state.counters["allocs_per_frame"] = totalAllocations / totalFrames;
}

void BM_HostLoopEmptyScene(benchmark::State& state) {
  const fs::path dir = test::MakeTempFolder("rada-bench-empty-scene-");
  std::ofstream(dir / "scene.json") << R"({"objects": [{"name": "Canvas", "tag": "Canvas"}]})";
  RunFrames(state, dir);
  fs::remove_all(dir);
}
BENCHMARK(BM_HostLoopEmptyScene)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopDemoTour(benchmark::State& state) {
  RunFrames(state, fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village");
}
BENCHMARK(BM_HostLoopDemoTour)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace rada

BENCHMARK_MAIN();
