#include "host/device/Device.h"

#include "platform/scene/Scene.h"

namespace rada {

Device::Device(DeviceOptions options)
    : options_(std::move(options)),
      culture(options_.culture),
      storage(options_.dataDirectory.string()),
      gallery(options_.dataDirectory) {
  clock.Set(options_.clock);
}

Device::~Device() = default;

void Device::Attach(Scene& scene) {
  scene.random().Seed(options_.seed);
  scene.SetPersistentDataPath(options_.dataDirectory.string());
  scene.SetDesktopTest(true);
  Services& s = scene.services();
  s.input = &input;
  s.screen = &screen;
  s.storage = &storage;
  s.culture = &culture;
  s.location = &location;
  s.compass = &compass;
  s.ar = &ar;
  s.clock = &clock;
  s.gallery = &gallery;
  ar.Attach(scene);
}

void Device::BeforeFrame(Scene& scene, float dt) {
  location.Advance(dt);
  clock.Advance(dt);
  contacts.Step(scene);
  for (int32_t i = 0; i < input.touchCount(); ++i) {
    const Touch t = input.GetTouch(i);
    switch (t.phase) {
      case TouchPhase::Began:
        pointer.Down(scene, t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        pointer.Move(scene, t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        pointer.Up(scene, t.fingerId, t.position);
        break;
    }
  }
}

void Device::AfterFrame(Scene& /*scene*/) { input.EndFrame(); }

void Device::OnQuit() {
  input.SetTouches({});
  pointer.Reset();
  // The app's services stop with it; the player stays where they stand.
  location.Stop();
  compass.SetEnabled(false);
  ar.OnQuit();
}

}  // namespace rada
