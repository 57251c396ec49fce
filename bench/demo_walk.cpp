// Whole walks of the demo tour through the scenario runner, in-process on a fresh data folder
// each time. Reports how many seconds of simulated time pass per second of wall time
// (sim_s_per_wall_s), the microseconds of one frame and the heap allocations per frame
// (counted at malloc; the stations' content, log lines and texts make some), for
//  - the demo scenario (scenes/village/demo.scenario.json): start marker, every station's
//    picture and AR content with its conversation, Toots's thoughts, the end screen;
//  - the same with six numbers typed into the offset tuning panel first, read every frame;
//  - a walk by GPS only: a saved game resumed at station 2, walked to every station in turn,
//    each skipped through the help menu without showing a picture, to the last button press.

#include <benchmark/benchmark.h>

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

// Runs a fresh copy of the scenario per iteration; `prepare` fills the data folder first.
template <class Load, class Prepare>
void RunWalk(benchmark::State& state, const char* folder, Load load, Prepare prepare) {
  RegisterAllComponents();
  RegisterAllSteps();
  double simulated = 0;
  double wall = 0;
  double frames = 0;
  double allocations = 0;
  for (auto _ : state) {
    bench::BenchFolder folderOfRun(folder);
    const fs::path& data = folderOfRun.path();
    prepare(data);
    Scenario scenario = load(data);
    RunOptions options;
    options.scene = kVillage;
    options.dataDirectory = data;
    ScenarioRunner runner(options, ComponentRegistry::Global());
    const long allocationsBefore = bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = runner.Run(scenario);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += static_cast<double>(bench::AllocationCount() - allocationsBefore);
    if (result != RunResult::Completed) {
      state.SkipWithError(runner.failure().c_str());
      break;
    }
    state.SetIterationTime(seconds);
    wall += seconds;
    simulated += runner.time();
    frames += static_cast<double>(runner.frames());
  }
  if (wall > 0) {
    state.counters["allocs_per_frame"] = allocations / frames;
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["us_per_frame"] = wall * 1e6 / frames;
    state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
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

}  // namespace

}  // namespace rada

BENCHMARK_MAIN();
