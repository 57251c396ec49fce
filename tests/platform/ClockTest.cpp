// The scene's clock keeps counting frames of 1/30 s after weeks of simulated time, where a
// 32-bit float clock stops (at 2^20 s, 1/30 s is below half its step).

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/Scene.h"

namespace rada {
namespace {

class SecondWaiter : public Component {
  RADA_COMPONENT(SecondWaiter)

 public:
  int resumed = 0;
  bool waiting = false;
  template <class Visit>
  void Fields(Visit&) {}
  // Waits one second again and again, counting how often it resumed.
  void Wait() { StartRoutine(Run()); }
  Routine Run() {
    waiting = true;
    co_await WaitSeconds{1.0f};
    waiting = false;
    ++resumed;
  }
};
RADA_COMPONENT_IMPL(SecondWaiter)

TEST(SceneClock, KeepsCountingFramesAfterWeeksOfSimulatedTime) {
  Scene scene;
  auto* waiter = scene.CreateObject("Waiter")->AddComponent<SecondWaiter>();
  scene.FinishLoading();
  // Four weeks in long frames: past 2^21 s.
  for (int i = 0; i < 2500; ++i) scene.Tick(1000.0f);
  ASSERT_GT(scene.time(), 2097152.0);

  const double before = scene.time();
  for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 30);
  EXPECT_NEAR(scene.time() - before, 1.0, 1e-6);

  waiter->Wait();
  for (int i = 0; i < 31 && waiter->waiting; ++i) scene.Tick(1.0f / 30);
  EXPECT_EQ(waiter->resumed, 1);
  scene.log().Log("still counting");
  EXPECT_NEAR(scene.log().lines().back().time, scene.time(), 1e-6);
}

}  // namespace
}  // namespace rada
