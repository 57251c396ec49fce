// Whole walks of the demo tour through the scenario runner, in-process on a fresh data folder
// each time. Reports how many seconds of simulated time pass per second of wall time
// (sim_s_per_wall_s), the microseconds of one frame and the heap allocations per frame
// (counted at malloc; the stations' content, log lines and texts make some), for
//  - the demo scenario (scenes/village/demo.scenario.json): start marker, every station's
//    picture and AR content with its conversation, Toots's thoughts, the end screen;
//  - the same with six numbers typed into the offset tuning panel first, read every frame;
//  - a walk by GPS only: a saved game resumed at station 2, walked to every station in turn,
//    each skipped through the help menu without showing a picture, to the last button press;
//  - the demo and that walk side by side, each iteration playing both.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AllocationCounter.h"
#include "BenchFolder.h"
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

// A game saved on the way from the start point to station 2, as the game writes it.
constexpr const char* kSavedAtKoolimaja =
    R"({"totalElapsedTime":0,"timeSpentNavigatingSlow":0,"timeSpentNavigationFast":0,)"
    R"("timeSpentAtLocations":0,"timeSpentInGame":0,"currentlyDoing":0,"inAHaste":false,"penalty":0,)"
    R"("metersWalked":0,"currentLocationIndex":2,"currentlyAtLocation":false,"hasGameEnded":false})";

std::string GpsWalkScenario() {
  const char* stations[] = {"Koolimaja",     "Pastoraat",          "Kirikuaed",  "Apteek",      "Pagariäri",
                            "Tuvikese_pood", "Palamuse_jahuveski", "Viru_veski", "Möldre_Talu", "Õpetaja_Lauri_tuba"};
  // Skipped stations leave no one to look at Toots's thoughts: the walk plays no monologues.
  std::string s =
      R"({"set": [{"object": "GameController", "component": "InnerMonologueHandler", )"
      R"("field": "_monologues", "value": []}], "steps": [{"heading": {"degrees": 120, "accuracy": 10}}, {"gps": [58.68345, 26.5839]})";
  for (const std::string station : stations) {
    s += R"(, {"walk": {"to": ")" + station + R"("}})";
    s += R"(, {"until": {"log": "Reached destination )" + station + R"(", "timeout": 60}})";
    s += R"(, {"press": "_helpButton"}, {"until": {"shown": "SkipButton", "timeout": 2}}, {"press": "SkipButton"})";
    s += R"(, {"until": {"log": "Activity ended at )" + station + R"(", "timeout": 5}})";
    s += R"(, {"press": "_nextLocationButton"})";
  }
  s += R"(, {"until": {"log": "User ended the game", "timeout": 5}}]})";
  return s;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One walk on a fresh data folder: what it took.
struct Walk {
  double simulated = 0;  // seconds of simulated time
  double wall = 0;       // seconds
  double cpu = 0;        // seconds of processor time, every thread of the process (the photo encoder has two)
  double frames = 0;
  double allocations = 0;
  std::string failure;  // empty when the scenario ran to its end
};

template <class Load, class Prepare>
Walk PlayOnce(const char* folder, Load load, Prepare prepare) {
  bench::BenchFolder folderOfRun(folder);
  const fs::path& data = folderOfRun.path();
  prepare(data);
  Scenario scenario = load(data);
  RunOptions options;
  options.scene = kVillage;
  options.dataDirectory = data;
  ScenarioRunner runner(options, ComponentRegistry::Global());
  Walk walk;
  const long allocationsBefore = bench::AllocationCount();
  const double cpuStart = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const RunResult result = runner.Run(scenario);
  walk.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  walk.cpu = ProcessCpuSeconds() - cpuStart;
  walk.allocations = static_cast<double>(bench::AllocationCount() - allocationsBefore);
  if (result != RunResult::Completed) walk.failure = runner.failure();
  walk.simulated = runner.time();
  walk.frames = static_cast<double>(runner.frames());
  return walk;
}

// Runs a fresh copy of the scenario per iteration; `prepare` fills the data folder first.
template <class Load, class Prepare>
void RunWalk(benchmark::State& state, const char* folder, Load load, Prepare prepare) {
  RegisterAllComponents();
  RegisterAllSteps();
  Walk total;
  for (auto _ : state) {
    const Walk walk = PlayOnce(folder, load, prepare);
    if (!walk.failure.empty()) {
      state.SkipWithError(walk.failure.c_str());
      break;
    }
    state.SetIterationTime(walk.wall);
    total.wall += walk.wall;
    total.simulated += walk.simulated;
    total.frames += walk.frames;
    total.allocations += walk.allocations;
  }
  if (total.wall > 0) {
    state.counters["allocs_per_frame"] = total.allocations / total.frames;
    state.counters["sim_s_per_wall_s"] = total.simulated / total.wall;
    state.counters["us_per_frame"] = total.wall * 1e6 / total.frames;
    state.counters["sim_s"] = total.simulated / static_cast<double>(state.iterations());
  }
}

void BM_DemoScenario(benchmark::State& state) {
  RunWalk(
      state, "rada-bench-demo-walk",
      [](const fs::path&) { return Scenario::LoadFile(kVillage / "demo.scenario.json"); }, [](const fs::path&) {});
}
BENCHMARK(BM_DemoScenario)->UseManualTime()->Unit(benchmark::kMillisecond);

// The demo scenario with six offsets typed at its start, in the phone's culture (et-EE).
std::string DemoWithSixOffsets() {
  std::ifstream in(kVillage / "demo.scenario.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string typed =
      R"({"type": {"field": "_xPosOffset", "text": "0,01"}}, {"type": {"field": "_yPosOffset", "text": "-0,02"}},)"
      R"({"type": {"field": "_zPosOffset", "text": "0,03"}}, {"type": {"field": "_xRotOffset", "text": "1,5"}},)"
      R"({"type": {"field": "_yRotOffset", "text": "-2,25"}}, {"type": {"field": "_zRotOffset", "text": "0,5"}},)";
  const size_t steps = text.find("\"steps\": [");
  if (steps != std::string::npos) text.insert(steps + 10, typed);
  return text;
}

void BM_DemoScenarioSixOffsets(benchmark::State& state) {
  const std::string text = DemoWithSixOffsets();
  RunWalk(
      state, "rada-bench-demo-offsets",
      [&](const fs::path&) { return Scenario::Parse(text, (kVillage / "demo.scenario.json").string(), kVillage); },
      [](const fs::path&) {});
}
BENCHMARK(BM_DemoScenarioSixOffsets)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GpsOnlyWalk(benchmark::State& state) {
  const std::string text = GpsWalkScenario();
  RunWalk(
      state, "rada-bench-gps-walk", [&](const fs::path& data) { return Scenario::Parse(text, "gps-walk.json", data); },
      [](const fs::path& data) { std::ofstream(data / "store.json") << kSavedAtKoolimaja; });
}
BENCHMARK(BM_GpsOnlyWalk)->UseManualTime()->Unit(benchmark::kMillisecond);

// The demo and the GPS-only walk of the same route, in turn in every iteration, so that both
// see the same machine. `skipped_over_demo` is the walk's simulated seconds per wall second over
// the demo's: how much more a simulated second costs with every station's activity played
// (goal: at most 1.3).
void BM_DemoAgainstSkippedRoute(benchmark::State& state) {
  RegisterAllComponents();
  RegisterAllSteps();
  const std::string walkText = GpsWalkScenario();
  Walk demo;
  Walk skipped;
  for (auto _ : state) {
    const Walk d = PlayOnce(
        "rada-bench-demo-walk", [](const fs::path&) { return Scenario::LoadFile(kVillage / "demo.scenario.json"); },
        [](const fs::path&) {});
    const Walk s = PlayOnce(
        "rada-bench-gps-walk", [&](const fs::path& data) { return Scenario::Parse(walkText, "gps-walk.json", data); },
        [](const fs::path& data) { std::ofstream(data / "store.json") << kSavedAtKoolimaja; });
    if (!d.failure.empty() || !s.failure.empty()) {
      state.SkipWithError((d.failure.empty() ? s.failure : d.failure).c_str());
      break;
    }
    state.SetIterationTime(d.wall + s.wall);
    demo.wall += d.wall;
    demo.cpu += d.cpu;
    demo.simulated += d.simulated;
    skipped.wall += s.wall;
    skipped.cpu += s.cpu;
    skipped.simulated += s.simulated;
  }
  if (demo.wall > 0 && skipped.wall > 0 && demo.cpu > 0 && skipped.cpu > 0) {
    const double demoRate = demo.simulated / demo.wall;
    const double skippedRate = skipped.simulated / skipped.wall;
    state.counters["demo_sim_s_per_wall_s"] = demoRate;
    state.counters["skipped_sim_s_per_wall_s"] = skippedRate;
    state.counters["skipped_over_demo"] = skippedRate / demoRate;
    // The same by processor time, which a busy machine disturbs less than wall time.
    const double demoCpuRate = demo.simulated / demo.cpu;
    const double skippedCpuRate = skipped.simulated / skipped.cpu;
    state.counters["demo_sim_s_per_cpu_s"] = demoCpuRate;
    state.counters["skipped_sim_s_per_cpu_s"] = skippedCpuRate;
    state.counters["skipped_over_demo_cpu"] = skippedCpuRate / demoCpuRate;
  }
}
BENCHMARK(BM_DemoAgainstSkippedRoute)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace

}  // namespace rada

BENCHMARK_MAIN();
