// Runs a timer of the tour for one simulated second on a scene of its own.
#include <cstdio>

#include "platform/Register.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "tour/Register.h"
#include "tour/Timer.h"

int main() {
  rada::ComponentRegistry& registry = rada::ComponentRegistry::Global();
  rada::RegisterPlatformComponents(registry);
  rada::RegisterTourComponents(registry);
  if (registry.Find("Timer") == nullptr) return 1;

  rada::Scene scene;
  rada::Timer* timer = scene.CreateObject("Timer")->AddComponent<rada::Timer>();
  scene.FinishLoading();
  for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 30);
  std::printf("timer after %lld frames: %.1f s\n", static_cast<long long>(scene.frameCount()),
              static_cast<double>(timer->_totalElapsedTime));
  return 0;
}
