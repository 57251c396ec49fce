/*
 * Lends a scene the addresses of the device's own services, so the device must outlive the scene's
 * use of them.
 */
#include "host/Device.h"

#include "platform/Scene.h"

namespace rada {

// Culture and storage read options_, not the moved-from parameter, so options_ must be declared
// before them.
Device::Device(DeviceOptions options)
    : options_(std::move(options)), culture(options_.culture), storage(options_.dataDirectory.string()) {}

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
  s.ar = &ar;
  ar.Attach(scene);
}

void Device::BeforeFrame(Scene& /*scene*/, float /*dt*/) {}

void Device::AfterFrame(Scene& /*scene*/) { input.EndFrame(); }

void Device::OnQuit() {
  input.SetTouches({});
  ar.OnQuit();
}

}  // namespace rada
