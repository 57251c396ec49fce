// One frame of N objects x M components whose per-frame step does almost nothing.
// Reports nanoseconds per component step and heap allocations per steady-state frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/Scene.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// The replaced operator new above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace rada {

class Counter : public Component {
  RADA_COMPONENT(Counter)

 public:
  int ticks = 0;
  template <class Visit>
  void Fields(Visit& v) {
    v("ticks", ticks, kPublic);
  }
  void Update() override { ++ticks; }
};
RADA_COMPONENT_IMPL(Counter)

static void BM_Frame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int perObject = static_cast<int>(state.range(1));
  Scene scene;
  for (int i = 0; i < objects; ++i) {
    GameObject* o = scene.CreateObject("o");
    for (int j = 0; j < perObject; ++j) o->AddComponent<Counter>();
  }
  scene.FinishLoading();
  scene.Tick(1.0f / 30);  // start steps
  const long before = g_allocations.load();
  for (auto _ : state) scene.Tick(1.0f / 30);
  const long allocs = g_allocations.load() - before;
  const double steps = static_cast<double>(objects) * perObject;
  state.counters["ns_per_step"] =
      benchmark::Counter(steps * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame)
    ->Args({10, 1})
    ->Args({10, 10})
    ->Args({100, 10})
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({100, 100});

}  // namespace rada

BENCHMARK_MAIN();
