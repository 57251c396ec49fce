// AR placement costs: a plane-spawner frame that waits for a surface (100 hit tests that all
// miss), the global placement pass over many tracked instances, placing N instances one after
// another, and one anchors-updated batch that names every one of N tracked anchors. The last two
// report the debug-log lines written per placed instance or per updated anchor: each placement
// and each updated anchor is one pass over all tracked instances, so both grow as N does
// (about N / 2 per placement, N per anchor), each pass linear in N.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "ar/ARPrefabManager.h"
#include "ar/Debugger.h"
#include "ar/ImageDetection.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "platform/ar/ARService.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"

namespace rada {
namespace {

// The AR object with its manager, spawner and plane detection, over the AR service model, run
// until the session has its first frame.
struct ARBench {
  ARBench() {
    scene.services().ar = &ar;
    ar.Attach(scene);
    scene.log().SetKeepHistory(false);
    GameObject* session = scene.CreateTemplate("AR Session");
    session->SetTag("ARSession");
    session->AddComponent<ARSession>();
    scene.CreateTemplate("AR Camera", session)->AddComponent<Camera>();
    GameObject* arObject = scene.CreateObject("AR");
    arObject->SetTag("AR");
    manager = arObject->AddComponent<ARPrefabManager>();
    detection = arObject->AddComponent<ImageDetection>();
    spawner = arObject->AddComponent<SpawnPrefabOnPlane>();
    arObject->AddComponent<ARPlaneManager>()->SetEnabled(false);
    spawner->SetEnabled(false);
    manager->_arSceneManagerPrefab = session;
    manager->_debugger = scene.CreateObject("Tuning")->AddComponent<Debugger>();
    content = scene.CreateTemplate("Kass");
    scene.log().AddSink([this](const LogLine&) { ++lines; });
    scene.FinishLoading();
    for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 30);
  }
  // Distinct records of one template, so that none is refused as already placed.
  ARObject Record(int64_t i) const {
    ARObject record;
    record.prefab = content;
    record.positionOffset = Vec3(0, 0, static_cast<float>(i) * 0.01f);
    return record;
  }
  SimARService ar;
  Scene scene;
  ARPrefabManager* manager = nullptr;
  ImageDetection* detection = nullptr;
  SpawnPrefabOnPlane* spawner = nullptr;
  GameObject* content = nullptr;
  int64_t lines = 0;  // debug-log lines written so far
};

const ARAnchor kMarker = [] {
  ARAnchor marker;
  marker.transform = PoseMatrix(Vec3(0, 0, 1), EulerToQuat(Vec3(3, 20, 0)));
  marker.kind = ARAnchorKind::Image;
  return marker;
}();

void BM_PlaneSpawnerWaitingFrame(benchmark::State& state) {
  ARBench b;
  // A floor far below: detected, but every sampled ray meets it beyond 4 metres.
  b.ar.AddSurface(-50);
  ARObject record;
  record.prefab = b.content;
  b.spawner->_arObject = record;
  b.spawner->SetEnabled(true);
  b.scene.Tick(1.0f / 30);
  b.scene.Tick(1.0f / 30);
  b.ar.SetCameraPose(Vec3(0, 1.5f, 0), EulerToQuat(Vec3(60, 0, 0)));
  b.scene.Tick(1.0f / 30);
  for (auto _ : state) b.spawner->Update();
  if (b.spawner->_isPrefabSpawned) state.SkipWithError("a sampled ray was taken");
  state.SetItemsProcessed(state.iterations() * SpawnPrefabOnPlane::kAttemptsPerFrame);
}
BENCHMARK(BM_PlaneSpawnerWaitingFrame);

void BM_GlobalPlacementPass(benchmark::State& state) {
  ARBench b;
  for (int64_t i = 0; i < state.range(0); ++i) b.manager->SpawnObject(kMarker, b.Record(i), false);
  for (auto _ : state) b.manager->ApplyGlobalOffset();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlobalPlacementPass)->Arg(10)->Arg(100)->Arg(1000);

// Places N instances, one SpawnObject each, on a fresh AR object per iteration.
void BM_PlaceObjects(benchmark::State& state) {
  const int64_t n = state.range(0);
  int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<ARBench>();
    const int64_t before = b->lines;
    state.ResumeTiming();
    for (int64_t i = 0; i < n; ++i) b->manager->SpawnObject(kMarker, b->Record(i), false);
    state.PauseTiming();
    lines += b->lines - before;
    b.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["log_lines_per_object"] = static_cast<double>(lines) / static_cast<double>(state.iterations() * n);
}
BENCHMARK(BM_PlaceObjects)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One anchors-updated batch from the AR service that names all N tracked anchors.
void BM_AnchorsUpdatedBatch(benchmark::State& state) {
  const int64_t n = state.range(0);
  ARBench b;
  std::vector<ARAnchor> batch;
  for (int64_t i = 0; i < n; ++i) {
    if (std::optional<ARAnchor> added = b.manager->SpawnObject(kMarker, b.Record(i), false)) batch.push_back(*added);
  }
  const int64_t before = b.lines;
  for (auto _ : state) b.detection->OnAnchorsUpdated(batch);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["log_lines_per_anchor"] =
      static_cast<double>(b.lines - before) / static_cast<double>(state.iterations() * n);
}
BENCHMARK(BM_AnchorsUpdatedBatch)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
