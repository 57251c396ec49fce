// The compass's per-fix update (nearest remaining point, bearing, texts, metres walked) over
// station coordinate lists of 10, 100 and 1,000 points. A phone delivers about one fix a
// second, so anything well under a frame (33 ms) is enough.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "navigation/CompassBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/Timer.h"

namespace {

using rada::Vec2;

// Points scattered over the few kilometres around Palamuse, in a fixed pattern.
std::shared_ptr<std::vector<Vec2>> Route(int n) {
  auto points = std::make_shared<std::vector<Vec2>>();
  for (int i = 0; i < n; ++i) {
    const float a = 0.001f * static_cast<float>((i * 37) % 101);
    const float b = 0.001f * static_cast<float>((i * 53) % 97);
    points->push_back(Vec2(58.66f + a * 0.4f, 26.55f + b * 0.6f));
  }
  return points;
}

void BM_PerFixUpdate(benchmark::State& state) {
  rada::Scene scene;
  scene.log().SetKeepHistory(false);
  rada::GameObject* controller = scene.CreateObject("GameController");
  controller->SetTag("GameController");
  controller->AddComponent<rada::Timer>();
  rada::GameObject* o = scene.CreateObject("Compass");
  auto* compass = o->AddComponent<rada::CompassBehaviour>();
  compass->SetEnabled(false);
  compass->_distanceLog = o->AddComponent<rada::Text>();
  compass->_latitudeLog = o->AddComponent<rada::Text>();
  compass->_longitudeLog = o->AddComponent<rada::Text>();
  compass->_timer = controller->GetComponent<rada::Timer>();
  compass->_state = rada::CompassBehaviour::CompassState::Passed;
  compass->targetCoordinates = Route(static_cast<int>(state.range(0)));
  scene.FinishLoading();

  const Vec2 fixes[2] = {{58.68f, 26.58f}, {58.6801f, 26.5801f}};
  int i = 0;
  for (auto _ : state) {
    compass->UseFix(fixes[i]);
    i ^= 1;
    benchmark::DoNotOptimize(compass->_distanceToTargetCoordinates);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PerFixUpdate)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
