// AR placement costs: a plane-spawner frame that waits for a surface (100 hit tests that all
// miss) and the global placement pass over many tracked instances.

#include <benchmark/benchmark.h>

#include "ar/ARPrefabManager.h"
#include "ar/Debugger.h"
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
    spawner = arObject->AddComponent<SpawnPrefabOnPlane>();
    arObject->AddComponent<ARPlaneManager>()->SetEnabled(false);
    spawner->SetEnabled(false);
    manager->_arSceneManagerPrefab = session;
    manager->_debugger = scene.CreateObject("Tuning")->AddComponent<Debugger>();
    content = scene.CreateTemplate("Kass");
    scene.FinishLoading();
    for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 30);
  }
  SimARService ar;
  Scene scene;
  ARPrefabManager* manager = nullptr;
  SpawnPrefabOnPlane* spawner = nullptr;
  GameObject* content = nullptr;
};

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
  ARAnchor marker;
  marker.transform = PoseMatrix(Vec3(0, 0, 1), EulerToQuat(Vec3(3, 20, 0)));
  for (int64_t i = 0; i < state.range(0); ++i) {
    ARObject record;
    record.prefab = b.content;
    record.positionOffset = Vec3(0, 0, static_cast<float>(i) * 0.01f);  // distinct records
    b.manager->SpawnObject(marker, record, false);
  }
  for (auto _ : state) b.manager->ApplyGlobalOffset();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlobalPlacementPass)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
