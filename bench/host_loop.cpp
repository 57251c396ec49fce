// The host's fixed-step loop: a scenario runner ticking frames of a scene on the simulated
// device. Reports microseconds per frame and heap allocations per frame (counted at malloc, so
// the libraries' allocations are seen too), for
//  - an empty scene (the host's own cost);
//  - the demo tour while the player stands near the start point;
//  - the demo tour while the player walks with a new GPS fix in every frame (the compass finds
//    the nearest point, writes the latitude, longitude and distance texts, books the metres);
//  - the same walk with six numbers typed into the offset tuning panel, read every frame in
//    the phone's culture.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "ar/Debugger.h"
#include "host/device/Device.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tour/Registration.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

// The start point of the demo tour, degrees.
constexpr double kStartLatitude = 58.68345;
constexpr double kStartLongitude = 26.5839;
// Per frame of walking: about 2.2 m north, back to 110 m south of the start every 100 frames,
// so the player never arrives.
constexpr double kStepDegrees = 0.00002;
constexpr double kWalkFrom = kStartLatitude - 0.001 - 100 * kStepDegrees;

struct Measure {
  int warmup = 90;
  int frames = 0;
  bool walk = false;
  bool typeOffsets = false;
  int seen = 0;
  long allocations = 0;
  int fixes = 0;  // GPS fixes delivered in the measured frames
  std::chrono::steady_clock::time_point start;
  double seconds = 0;
};

// What a player types into the panel, under et-EE: a blank groups thousands, a comma is the
// decimal separator.
void TypeOffsets(Scene& scene) {
  for (const auto& o : scene.objects()) {
    auto* debugger = o->GetComponent<Debugger>();
    if (debugger == nullptr) continue;
    const Ref<Text>* fields[] = {&debugger->_xPosOffset, &debugger->_yPosOffset, &debugger->_zPosOffset,
                                 &debugger->_xRotOffset, &debugger->_yRotOffset, &debugger->_zRotOffset};
    const char* texts[] = {"0,25", "-1,5", " 2 ", "1 000,5", "-12,125e-1", "359,99999"};
    for (int i = 0; i < 6; ++i) {
      if (Text* t = fields[i]->get()) t->text = texts[i];
    }
  }
}

// Lets `frames` frames pass after a warm-up, and measures them.
class MeasureStep final : public ScenarioStep {
 public:
  explicit MeasureStep(Measure& m) : m_(m) {}
  bool Tick(Session& session) override {
    if (m_.seen == 0 && m_.typeOffsets) TypeOffsets(session.scene());
    if (m_.walk) {
      SimLocationService& gps = session.device().location;
      gps.SetPlayerPosition(kWalkFrom + kStepDegrees * (m_.seen % 100), kStartLongitude);
      gps.DeliverNow();
    }
    if (m_.seen == m_.warmup) {
      m_.fixes = session.device().location.fixesDelivered();
      m_.allocations = bench::AllocationCount();
      m_.start = std::chrono::steady_clock::now();
    }
    if (m_.seen == m_.warmup + m_.frames) {
      m_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_.start).count();
      m_.allocations = bench::AllocationCount() - m_.allocations;
      m_.fixes = session.device().location.fixesDelivered() - m_.fixes;
      return true;
    }
    ++m_.seen;
    return false;
  }

 private:
  Measure& m_;
};

Measure* g_measure = nullptr;

void RunFrames(benchmark::State& state, const fs::path& scene, Measure shape) {
  RegisterAllComponents();
  RegisterAllSteps();
  StepRegistry::Global().Add("measure", [](const StepSource&) -> std::unique_ptr<ScenarioStep> {
    return std::make_unique<MeasureStep>(*g_measure);
  });
  shape.frames = static_cast<int>(state.range(0));
  double totalAllocations = 0;
  double totalFrames = 0;
  double totalSeconds = 0;
  for (auto _ : state) {
    bench::BenchFolder data("rada-bench-host-loop");
    Measure m = shape;
    g_measure = &m;
    Scenario scenario = Scenario::Parse(R"({"steps": [{"measure": {}}]})", "bench.json", data.path());
    RunOptions options;
    options.scene = scene;
    options.dataDirectory = data.path();
    ScenarioRunner runner(options, ComponentRegistry::Global());
    runner.Run(scenario);
    if (m.walk && m.fixes < m.frames) {
      state.SkipWithError("the GPS did not deliver a fix in every measured frame");
      break;
    }
    state.SetIterationTime(m.seconds);
    totalSeconds += m.seconds;
    totalAllocations += static_cast<double>(m.allocations);
    totalFrames += m.frames;
  }
  state.counters["us_per_frame"] = totalSeconds * 1e6 / totalFrames;
  state.counters["allocs_per_frame"] = totalAllocations / totalFrames;
}

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

void BM_HostLoopEmptyScene(benchmark::State& state) {
  bench::BenchFolder dir("rada-bench-empty-scene");
  std::ofstream(dir.path() / "scene.json") << R"({"objects": [{"name": "Canvas", "tag": "Canvas"}]})";
  RunFrames(state, dir.path(), Measure{});
}
BENCHMARK(BM_HostLoopEmptyScene)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopDemoTour(benchmark::State& state) { RunFrames(state, kVillage, Measure{}); }
BENCHMARK(BM_HostLoopDemoTour)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopDemoTourFixEveryFrame(benchmark::State& state) {
  Measure m;
  m.walk = true;
  RunFrames(state, kVillage, m);
}
BENCHMARK(BM_HostLoopDemoTourFixEveryFrame)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopDemoTourFixEveryFrameSixOffsets(benchmark::State& state) {
  Measure m;
  m.walk = true;
  m.typeOffsets = true;
  RunFrames(state, kVillage, m);
}
BENCHMARK(BM_HostLoopDemoTourFixEveryFrameSixOffsets)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace rada

BENCHMARK_MAIN();
