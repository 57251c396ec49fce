// The save store's cost per call: one SaveState (serialise, write a temporary file, fsync it,
// rename it over store.json, fsync the folder) against a plain in-place overwrite, and one
// LoadState (read, parse, hand the values over).

#include <benchmark/benchmark.h>

#include "platform/scene/JsonFields.h"
#include "tour/TourScene.h"

namespace rada {
namespace {

struct StartedTour {
  tourtest::TourScene t;
  StartedTour() {
    t.scene.log().SetKeepHistory(false);
    t.Start();
    t.timer->_totalElapsedTime = 4321.25f;
    t.timer->_timeSpentNavigatingSlow = 2890.5f;
    t.timer->_metersWalked = 2315;
  }
};

void BM_SaveState(benchmark::State& state) {
  StartedTour s;
  for (auto _ : state) s.t.store->SaveState();
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);

void BM_SerialiseOnly(benchmark::State& state) {
  StartedTour s;
  for (auto _ : state) benchmark::DoNotOptimize(WritePublicFieldsJson(*s.t.store));
}
BENCHMARK(BM_SerialiseOnly)->Unit(benchmark::kMicrosecond);

void BM_PlainOverwrite(benchmark::State& state) {
  StartedTour s;
  const std::string path = s.t.savePath();
  for (auto _ : state) FileStorage::OverwriteInPlace(path, WritePublicFieldsJson(*s.t.store));
}
BENCHMARK(BM_PlainOverwrite)->Unit(benchmark::kMicrosecond);

void BM_LoadState(benchmark::State& state) {
  StartedTour s;
  s.t.store->SaveState();
  for (auto _ : state) s.t.store->LoadState();
}
BENCHMARK(BM_LoadState)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
