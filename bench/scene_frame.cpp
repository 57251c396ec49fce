// One frame of N objects x M components whose per-frame step does almost nothing.
// Reports nanoseconds per component step and heap allocations per steady-state frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"
#include "platform/scene/Scene.h"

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
  // Counter's Update is a single increment, so the measured time is nearly all the scene's own
  // work of reaching the components.
  const int objects = static_cast<int>(state.range(0));
  const int perObject = static_cast<int>(state.range(1));
  Scene scene;
  for (int i = 0; i < objects; ++i) {
    GameObject* o = scene.CreateObject("o");
    for (int j = 0; j < perObject; ++j) o->AddComponent<Counter>();
  }
  scene.FinishLoading();
  // Ticked before the allocation count is read, so one-time start work stays out of both figures.
  scene.Tick(1.0f / 30);  // start steps
  const long before = bench::AllocationCount();
  for (auto _ : state) scene.Tick(1.0f / 30);
  const long allocs = bench::AllocationCount() - before;
  const double steps = static_cast<double>(objects) * perObject;
  // An inverted rate is time per step: 1000 objects x 10 at 100 µs a frame gives 10 ns. The
  // benchmark:: qualifier is needed because plain Counter is the component above.
  state.counters["ns_per_step"] = benchmark::Counter(steps * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
// 100 x 10 and 1000 x 1 both make 1000 steps, which separates the cost per object from the cost
// per component.
BENCHMARK(BM_Frame)
    ->Args({10, 1})
    ->Args({10, 10})
    ->Args({100, 10})
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({100, 100});

}  // namespace rada

BENCHMARK_MAIN();
