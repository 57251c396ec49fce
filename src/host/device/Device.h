#pragma once
// host/device owns the simulated phone: its service models, its clock, and recorded GPX tracks.
//
// The simulated phone: the models of its services, its clock and its seed.
//
// The device lives for a whole scenario run; every application start makes a fresh scene and
// attaches the same device to it, so the world (where the player stands, which pictures lie
// about) and the data folder survive a quit. Scenario steps drive the models; the game only
// sees them through the interfaces in scene.services().

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "host/device/SimCapture.h"
#include "platform/ar/SimARService.h"
#include "platform/device/Clock.h"
#include "platform/device/CompassService.h"
#include "platform/device/Culture.h"
#include "platform/device/Gallery.h"
#include "platform/device/Input.h"
#include "platform/device/LocationService.h"
#include "platform/device/Screen.h"
#include "platform/device/Storage.h"
#include "platform/physics/ContactTracker.h"
#include "platform/ui/PointerEvents.h"

namespace rada {

class Scene;

struct DeviceOptions {
  float frameTime = 1.0f / 30.0f;                 // seconds of simulated time per frame
  uint64_t seed = 1;                              // for scene.random(); the same seed replays the same run
  std::filesystem::path dataDirectory;            // the persistent data folder
  std::string culture = "et-EE";                  // the phone's culture (number and date formats)
  LocalDateTime clock = SimClock::kDefaultStart;  // the local date and time at the run's start
};

class Device {
 public:
  explicit Device(DeviceOptions options);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  // Fills the scene's service slots with this device's models, seeds its random source and
  // gives it the persistent data path. Called for every application start, before loading.
  void Attach(Scene& scene);
  // Called by the runner just before every frame: models that change by themselves move on,
  // contacts of the bodies as they now stand are queued, and the fingers' presses, moves and
  // lifts become pointer events of the UI, all delivered with the frame's events.
  void BeforeFrame(Scene& scene, float dt);
  // Called by the runner just after every frame: one-frame inputs (a wheel turn, a lifted
  // finger) are over.
  void AfterFrame(Scene& scene);
  // The application quit: models forget what belonged to the running app (open sessions,
  // held touches); the world stays.
  void OnQuit();

  float frameTime() const { return options_.frameTime; }
  uint64_t seed() const { return options_.seed; }
  const std::filesystem::path& dataDirectory() const { return options_.dataDirectory; }
  const std::string& cultureName() const { return options_.culture; }

  // What the camera sees now: its pose, the printed pictures with their images, the surfaces.
  CameraView CameraViewNow();
  // The image of a printed picture by its reference-image name (null: a plain sheet).
  std::function<AssetRef<Sprite>(const std::string& name)> pictureImage;

  // ---- Service models, hooked up in Attach / BeforeFrame / AfterFrame / OnQuit (Device.cpp).
  // ----
 private:
  DeviceOptions options_;  // first: the models below are made from it

 public:
  SimInput input;
  SimScreen screen;
  SimCulture culture;
  FileStorage storage;
  SimLocationService location;
  SimCompassService compass;
  SimARService ar;
  // The player's hands on the UI and the bodies of the world (the player's body rides on the
  // AR camera, which follows the device camera).
  PointerEvents pointer;
  ContactTracker contacts;
  // Runs on simulated time, across quit and start.
  SimClock clock;
  // Photos under <data folder>/gallery.
  FileGallery gallery;
  SimCapture capture;

 private:
  std::map<std::string, float> pictureWidths_;  // metres, by name, as the sessions last knew them
};

}  // namespace rada
