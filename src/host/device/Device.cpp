/*
 * Joins the simulated phone's parts to a scene and moves them along with its frames. Attach comes
 * first and gives the scene pointers to this object's members, so the device must outlive the
 * scene's use of them. In each frame BeforeFrame advances the sensors and turns touches into
 * pointer events, the render hook draws if a picture is wanted, and AfterFrame closes the frame's
 * input and capture.
 */
#include "host/device/Device.h"

#include "platform/ar/ARReferenceImage.h"
#include "platform/ar/ARTrackingSession.h"
#include "platform/scene/Scene.h"

namespace rada {

// The other members read options_, not the moved-from parameter, so options_ has to be declared
// ahead of them in the class.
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
  s.capture = &capture;
  ar.Attach(scene);
  // The screen is drawn on demand only: a walk without pictures never draws.
  scene.SetRenderHook([this, &scene] {
    if (capture.frameRequested() || scene.endOfFrameWaiting())
      capture.Render(scene, CameraViewNow(), screen.width(), screen.height());
  });
}

CameraView Device::CameraViewNow() {
  CameraView view;
  view.position = ar.cameraPosition();
  view.rotation = ar.cameraRotation();
  view.fieldOfView = ar.fieldOfView();
  if (auto session = ar.currentSession()) {
    if (const auto& images = session->runConfiguration().detectionImages) {
      // Widths are remembered by name, so a picture keeps its width when the session is gone or
      // looks for other images.
      for (const auto& image : images->images()) pictureWidths_[image->name()] = image->physicalWidth();
    }
  }
  for (const auto& [name, pose] : ar.pictures()) {
    WorldPicture p;
    p.name = name;
    p.position = pose.position;
    p.rotation = pose.rotation;
    auto width = pictureWidths_.find(name);
    // An unknown or zero width leaves the default of WorldPicture in place.
    if (width != pictureWidths_.end() && width->second > 0) p.width = width->second;
    if (pictureImage) p.image = pictureImage(name);
    view.pictures.push_back(std::move(p));
  }
  view.surfaces = ar.DetectedSurfaces();
  return view;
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
      // A cancelled touch lifts the pointer like an ended one, so no finger stays down.
      case TouchPhase::Canceled:
        pointer.Up(scene, t.fingerId, t.position);
        break;
    }
  }
}

void Device::AfterFrame(Scene& /*scene*/) {
  input.EndFrame();
  capture.EndFrame();
}

void Device::OnQuit() {
  // Clears the fingers and the pointer's state together, so that no press outlives the app.
  input.SetTouches({});
  pointer.Reset();
  // The app's services stop with it; the player stays where they stand.
  location.Stop();
  compass.SetEnabled(false);
  ar.OnQuit();
}

}  // namespace rada
