// Runs a timer of the tour for one simulated second on a scene of its own, then loads the
// installed demo tour (the folder given as the first argument) with the installed loader.
#include <cstdio>

#include "loader/SceneLoader.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "tour/Registration.h"
#include "tour/Timer.h"

int main(int argc, char** argv) {
  rada::RegisterAllComponents();
  rada::ComponentRegistry& registry = rada::ComponentRegistry::Global();
  if (registry.Find("Timer") == nullptr) return 1;

  rada::Scene scene;
  rada::Timer* timer = scene.CreateObject("Timer")->AddComponent<rada::Timer>();
  scene.FinishLoading();
  for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 30);
  std::printf("timer after %lld frames: %.1f s\n", static_cast<long long>(scene.frameCount()),
              static_cast<double>(timer->_totalElapsedTime));
  if (argc < 2) return 0;

  rada::Scene tour;
  rada::SceneLoader loader(registry);
  try {
    loader.LoadFile(tour, argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("demo tour loaded: %zu objects\n", tour.objects().size());
  return 0;
}
