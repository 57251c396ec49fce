// Loading the demo tour as a run starts: every voice clip's length is read, either from its
// header proven by its last tenth of a second (a run) or by decoding it whole (`rada check`),
// side by side; and a second load through the same loader, as the scenario check and the run
// share one.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "loader/SceneLoader.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "tour/Registration.h"

namespace rada {
namespace {

const std::filesystem::path kVillage = std::filesystem::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

void LoadDemo(benchmark::State& state, SoundCheck check) {
  RegisterAllComponents();
  for (auto _ : state) {
    SceneLoader loader(ComponentRegistry::Global());
    loader.SetSoundCheck(check);
    Scene scene;
    loader.LoadFile(scene, kVillage);
    benchmark::DoNotOptimize(scene.objects().size());
  }
}

void BM_LoadDemoClipEnds(benchmark::State& state) { LoadDemo(state, SoundCheck::Ends); }
BENCHMARK(BM_LoadDemoClipEnds)->Unit(benchmark::kMillisecond);

void BM_LoadDemoClipsWhole(benchmark::State& state) { LoadDemo(state, SoundCheck::Whole); }
BENCHMARK(BM_LoadDemoClipsWhole)->Unit(benchmark::kMillisecond);

// The run's load after the scenario check's: pictures and sounds come from the loader's cache.
void BM_LoadDemoAgainThroughTheSameLoader(benchmark::State& state) {
  RegisterAllComponents();
  SceneLoader loader(ComponentRegistry::Global());
  Scene first;
  loader.LoadFile(first, kVillage);
  for (auto _ : state) {
    Scene scene;
    loader.LoadFile(scene, kVillage);
    benchmark::DoNotOptimize(scene.objects().size());
  }
}
BENCHMARK(BM_LoadDemoAgainThroughTheSameLoader)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
