// Heap allocations (counted at malloc, so the libraries' are seen too) in the frames of one
// whole demo walk, by what the frame does. A frame is counted from the end of the frame before
// it, so the scenario step that drives it (a finger moved, a GPS fix) is in its count. Frames in
// which something happens (a debug-log line, a trace line such as a spoken line starting, a
// detected picture) are counted apart as "eventful"; the others fall into the first class that
// fits, in this order:
//  - drag: a finger moves on the screen (the drag-and-drop boards);
//  - hit_test_wait: the plane spawner holds content and casts its rays against the planes;
//  - conversation: a character who has been looked at still has lines left;
//  - fix: a new GPS fix reached the game (the compass texts, the distance, the metres walked);
//  - steady: none of these.
// The goal is no allocation in any frame of the five classes. With RADA_BENCH_SHOW_ALLOCS=1 in
// the environment, each frame of a class that allocates is printed with its time and count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "activities/DialogueController.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "tour/Registration.h"

namespace rada {
namespace {

enum class FrameClass { Drag, HitTestWait, Conversation, Fix, Steady, Eventful };
constexpr int kClasses = 6;
constexpr const char* kClassNames[kClasses] = {"drag", "hit_test_wait", "conversation", "fix", "steady", "eventful"};

bool SomeoneTalks(Scene& scene) {
  for (const auto& o : scene.objects()) {
    const auto* d = o->GetComponent<DialogueController>();
    if (d != nullptr && d->enabled() && d->_isCameraPointedAtCharacter) return true;
  }
  return false;
}

bool SpawnerWaits(Scene& scene) {
  for (const auto& o : scene.objects()) {
    const auto* s = o->GetComponent<SpawnPrefabOnPlane>();
    if (s != nullptr && s->isActiveAndEnabled() && s->_arObject && !s->_isPrefabSpawned) return true;
  }
  return false;
}

// What the frame's fingers do: 0 none moves, 1 one moves, 2 one goes down or up.
int Fingers(ScenarioRunner& r) {
  int what = 0;
  for (const Touch& t : r.device().input.touches()) {
    if (t.phase == TouchPhase::Moved) what = std::max(what, 1);
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) what = 2;
  }
  return what;
}

// What changes when something happens in the scene or the AR world, as one comparable value.
struct Shape {
  size_t objects = 0;
  size_t anchors = 0;
  const void* session = nullptr;
  int step = -1;
  bool operator==(const Shape&) const = default;
};

Shape ShapeOf(ScenarioRunner& r) {
  Shape s;
  s.objects = r.scene().objects().size();
  s.step = r.stepIndex();
  if (auto session = r.device().ar.currentSession()) {
    s.session = session.get();
    s.anchors = session->anchors().size();
  }
  return s;
}

const std::filesystem::path kVillage = std::filesystem::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

std::string DemoText() {
  std::ifstream in(kVillage / "demo.scenario.json");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RunClasses(benchmark::State& state, const std::string& scenarioText) {
  RegisterAllComponents();
  RegisterAllSteps();
  const bool show = std::getenv("RADA_BENCH_SHOW_ALLOCS") != nullptr;
  double frames[kClasses] = {};
  double allocating[kClasses] = {};
  double allocations[kClasses] = {};
  for (auto _ : state) {
    bench::BenchFolder data("rada-bench-frame-classes");
    RunOptions options;
    options.scene = kVillage;
    options.dataDirectory = data.path();
    ScenarioRunner runner(options, ComponentRegistry::Global());
    bool traced = false;
    int fingers = 0;
    Shape shape;
    int fixes = 0;
    size_t logLines = 0;
    long mark = bench::AllocationCount();
    runner.onTrace.Add([&](double, const std::string&) { traced = true; });
    // Touches are read before the frame: after it the device holds every finger still.
    runner.beforeFrame.Add([&](ScenarioRunner& r) { fingers = Fingers(r); });
    runner.onFrame.Add([&](ScenarioRunner& r) {
      const long count = bench::AllocationCount() - mark;
      if (!r.running()) {
        traced = false;
        mark = bench::AllocationCount();
        return;
      }
      Scene& scene = r.scene();
      const size_t lines = scene.log().lines().size();
      const int fixesNow = r.device().location.fixesDelivered();
      const Shape shapeNow = ShapeOf(r);
      FrameClass c = FrameClass::Steady;
      if (traced || lines != logLines || fingers == 2 || !(shapeNow == shape)) {
        c = FrameClass::Eventful;
      } else if (fingers == 1) {
        c = FrameClass::Drag;
      } else if (SpawnerWaits(scene)) {
        c = FrameClass::HitTestWait;
      } else if (SomeoneTalks(scene)) {
        c = FrameClass::Conversation;
      } else if (fixesNow != fixes) {
        c = FrameClass::Fix;
      }
      const int k = static_cast<int>(c);
      frames[k] += 1;
      allocations[k] += static_cast<double>(count);
      if (count > 0) {
        allocating[k] += 1;
        if (show && c != FrameClass::Eventful)
          std::fprintf(stderr, "%9.3f s %-14s %ld\n", r.time(), kClassNames[k], count);
      }
      traced = false;
      logLines = lines;
      fixes = fixesNow;
      shape = shapeNow;
      // Classifying allocates nothing, so the next frame's count starts here.
      mark = bench::AllocationCount();
    });
    Scenario scenario = Scenario::Parse(scenarioText, (kVillage / "demo.scenario.json").string(), kVillage);
    if (runner.Run(scenario) != RunResult::Completed) {
      state.SkipWithError(runner.failure().c_str());
      break;
    }
  }
  const auto runs = static_cast<double>(state.iterations());
  for (int k = 0; k < kClasses; ++k) {
    const std::string name = kClassNames[k];
    state.counters[name + "_frames"] = frames[k] / runs;
    state.counters[name + "_allocating"] = allocating[k] / runs;
    state.counters[name + "_mallocs_per_frame"] = frames[k] > 0 ? allocations[k] / frames[k] : 0;
  }
}
void BM_DemoFrameClasses(benchmark::State& state) { RunClasses(state, DemoText()); }
BENCHMARK(BM_DemoFrameClasses)->Iterations(1)->Unit(benchmark::kMillisecond);

// The demo with the first station's floor found late: for two seconds plane detection knows only
// a floor 10 m down, so the plane spawner's hundred rays a frame all hit it too far away.
void BM_DemoFrameClassesLateFloor(benchmark::State& state) {
  std::string text = DemoText();
  const std::string first = R"({"surface": 1.4},)";
  const size_t at = text.find(first);
  if (at == std::string::npos) {
    state.SkipWithError("the demo scenario shows no surface");
    return;
  }
  text.replace(at, first.size(), R"({"surface": 10}, {"picture": "Koolimaja"}, {"wait": 2}, {"surface": 1.4},)");
  RunClasses(state, text);
}
BENCHMARK(BM_DemoFrameClassesLateFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
