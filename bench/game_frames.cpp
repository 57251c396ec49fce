// Steady frames of two game components that run every frame of a walk, with the heap
// allocations each makes (counted at malloc, goal 0):
//  - the arrival check standing near a waypoint between two fixes, which sets the HUD's
//    "Veidi on veel minna!" text with a fresh 6-second timeout every frame;
//  - the offset tuning panel reading its six text fields, empty or holding six numbers.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ar/Debugger.h"
#include "navigation/CompassBehaviour.h"
#include "platform/device/Culture.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/UIController.h"

namespace rada {
namespace {

// Runs `frame` for the benchmark and reports heap allocations per frame.
template <class Frame>
void CountedFrames(benchmark::State& state, Frame frame) {
  frame();  // the first frame may make what the later ones reuse
  const long before = bench::AllocationCount();
  for (auto _ : state) frame();
  state.counters["mallocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

// The HUD's location panel and the navigation handler of a walk whose compass stands 5 m from
// the first of two points, the next fix not yet in.
void BM_WaypointFrame(benchmark::State& state) {
  Scene scene;
  GameObject* canvas = scene.CreateObject("Canvas");
  auto* ui = canvas->AddComponent<UIController>();
  ui->_location = scene.CreateObject("Location", canvas);
  ui->_locationInfo = scene.CreateObject("LocationInfo", ui->_location.get());
  ui->_locationInfo->AddComponent<Text>();
  auto* compass = scene.CreateObject("Compass")->AddComponent<CompassBehaviour>();
  compass->startTracking = true;
  compass->_distanceToTargetCoordinates = 5;
  compass->currentlyHeadingTowordsIndex = 0;
  compass->targetCoordinates =
      std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{58.68f, 26.58f}, {58.69f, 26.59f}});
  auto* nav = scene.CreateObject("GameController")->AddComponent<LocationNavigationHandler>();
  nav->_compassBehaviour = compass;
  nav->_UI = ui;
  CountedFrames(state, [&] { nav->Update(); });
  if (ui->_locationInfo->GetComponent<Text>()->text != "Veidi on veel minna!") state.SkipWithError("no waypoint text");
}
BENCHMARK(BM_WaypointFrame);

// The offset tuning panel, with its fields empty (Arg 0) or holding six numbers (Arg 1), under
// the phone's culture (et-EE).
void BM_OffsetPanelFrame(benchmark::State& state) {
  SimCulture culture("et-EE");
  Scene scene;
  scene.services().culture = &culture;
  GameObject* panel = scene.CreateObject("Tuning");
  auto* debugger = panel->AddComponent<Debugger>();
  const std::array<const char*, 6> numbers = {"0,5", "-1,25", "2", "10", "0", "-3,5"};
  std::array<Ref<Text>*, 6> fields = {&debugger->_xPosOffset, &debugger->_yPosOffset, &debugger->_zPosOffset,
                                      &debugger->_xRotOffset, &debugger->_yRotOffset, &debugger->_zRotOffset};
  for (size_t i = 0; i < fields.size(); ++i) {
    Text* text = scene.CreateObject("Field", panel)->AddComponent<Text>();
    if (state.range(0) != 0) text->text = numbers[i];
    *fields[i] = text;
  }
  CountedFrames(state, [&] { debugger->Update(); });
  const bool read = debugger->positionOffset == (state.range(0) != 0 ? Vec3(0.5f, -1.25f, 2) : Vec3(0));
  if (!read) state.SkipWithError("the offsets were not read");
}
BENCHMARK(BM_OffsetPanelFrame)->Arg(0)->Arg(1);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
