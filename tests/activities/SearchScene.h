#pragma once
// A station scene for the hidden-object tests: the game controller (event handler, route,
// timer, screenshot handler, shared audio source), the HUD canvas with its shutter button bound
// to TakeScreenshot, the AR object with its spawner, and the device: AR service, touches, a set
// clock, a gallery in a fresh folder and a capture that "renders" the HUD's shutter button as a
// red square. Time is driven by Tick().

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "activities/ScreenshotHandler.h"
#include "activities/SearchItemEnvironment.h"
#include "activities/ViruTaluController.h"
#include "ar/ARPrefabManager.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "host/device/TempFolder.h"
#include "platform/ar/ARService.h"
#include "platform/device/Capture.h"
#include "platform/device/Clock.h"
#include "platform/device/Culture.h"
#include "platform/device/Gallery.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/media/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada::activitytest {

constexpr float kFrame = 1.0f / 30.0f;

class TempFolder : public ScopedTempFolder {
 public:
  TempFolder() : ScopedTempFolder("rada-activities-") {}
};

// A camera picture of a plain grey frame; the HUD's shutter button, when shown at the moment the
// frame is rendered, is a red square in the lower middle.
class FakeCapture : public ICapture {
 public:
  static constexpr int32_t kButton = 40;  // pixels, edge of the square

  void Render(Scene& scene, int32_t width, int32_t height, bool shutterShown) {
    ++renders;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 128);
    if (!shutterShown) return;
    for (int32_t y = height - 2 * kButton; y < height - kButton; ++y) {
      for (int32_t x = width / 2 - kButton / 2; x < width / 2 + kButton / 2; ++x) {
        uint8_t* p = &frame.pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        p[0] = 255;
        p[1] = p[2] = 0;
      }
    }
    (void)scene;
  }
  bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) override {
    ++reads;
    if (renders == 0) {
      error = "nothing has been rendered";
      return false;
    }
    if (rect.x != 0 || rect.y != 0 || rect.width != frame.width || rect.height != frame.height) {
      error = "only the whole screen";
      return false;
    }
    out = frame;
    return true;
  }
  bool EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) override {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) {
      error = png.message;
      return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
      error = png.message;
      return false;
    }
    out.resize(size);
    return true;
  }

  RgbaImage frame;
  int renders = 0;
  int reads = 0;
};

// A PNG file read back: its size and RGBA pixels; width 0 when it is not a PNG.
inline RgbaImage ReadPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  RgbaImage out;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return out;
  png.format = PNG_FORMAT_RGBA;
  out.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) return RgbaImage{};
  out.width = static_cast<int32_t>(png.width);
  out.height = static_cast<int32_t>(png.height);
  return out;
}

class SearchScene {
 public:
  SearchScene() : gallery(folder.path()) {
    Services& s = scene.services();
    s.ar = &ar;
    s.screen = &screen;
    s.input = &input;
    s.culture = &culture;
    s.clock = &clock;
    s.gallery = &gallery;
    s.capture = &capture;
    screen.SetSize(216, 468);
    ar.Attach(scene);
    scene.SetRenderHook([this] {
      capture.Render(scene, screen.width(), screen.height(), ui->_cameraShutterButton->activeInHierarchy());
    });
    BuildCanvas();
    BuildAR();
    BuildGameController();
    item = scene.CreateTemplate("Püstol");
    item->AddComponent<BoxCollider>()->size = Vec3(0.5f, 0.5f, 0.5f);
  }

  // The activity's object: a scene object of its own, as the station's placed content.
  SearchItemEnvironment* AddSearch(SearchItemEnvironment::Variant variant, int searchTime,
                                   std::string tutorial = "Otsi püstol üles!") {
    GameObject* o = scene.CreateObject("Otsing");
    SearchItemEnvironment* search = o->AddComponent<SearchItemEnvironment>();
    search->_variant = variant;
    search->_searchTime = searchTime;
    search->_tutorialText = std::move(tutorial);
    search->_prefabToBeSpawned.prefab = item;
    // Placed relative to the camera: on the floor 2.5 m ahead.
    search->_prefabToBeSpawned.positionOffset = Vec3(0, -1.4f, 2.5f);
    return search;
  }

  // Loads the scene, runs two frames for the AR session, and arrives at the station: the
  // camera looks 35 degrees down at a floor 1.4 m below.
  void Start() {
    scene.FinishLoading();
    ar.SetCameraPose(Vec3(0, 1.4f, 0), EulerToQuat(Vec3(35, 0, 0)));
    ar.AddSurface(0);
    Tick(2);
    nav->currentLocation.locationSelection = LocationSelection::Kirikuaed;
    nav->currentLocationIndex = 1;
    nav->currentlyAtLocation = true;
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(kFrame);
      scene.Tick(kFrame);
      input.EndFrame();
    }
  }
  // Runs frames until the predicate holds; false after `limit` frames.
  template <class F>
  bool TickUntil(F done, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }
  // A finger comes down at a screen point (pixels from the bottom-left) for the next frame.
  void Touch(Vec2 at, int finger = 0) {
    std::vector<rada::Touch> touches = input.touches();
    touches.push_back(rada::Touch{finger, at, TouchPhase::Began, Vec2(0, 0)});
    input.SetTouches(touches);
  }
  void Lift() { input.SetTouches({}); }
  void PressShutter() {
    Ref<Button> b(ui->_cameraShutterButton->GetComponent<Button>());
    scene.PostPress([b] {
      if (Button* button = b.get()) button->OnPointerClick();
    });
  }
  // The screen point of the placed item.
  Vec2 ItemOnScreen() {
    for (const ARObject& r : manager->alreadyInstantiatedObjects()) {
      if (GameObject* o = r.instantiatedGo.get()) {
        const Vec3 p = manager->_camera->WorldToScreenPoint(o->transform().position());
        return Vec2(p.x, p.y);
      }
    }
    ADD_FAILURE() << "nothing is placed";
    return Vec2(0, 0);
  }

  int Count(const std::string& text, LogLevel level = LogLevel::Info) {
    int n = 0;
    for (const LogLine& l : scene.log().lines()) n += l.level == level && l.text == text;
    return n;
  }
  int CountStartingWith(const std::string& prefix) {
    int n = 0;
    for (const LogLine& l : scene.log().lines()) n += l.text.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const LogLine& l : scene.log().lines()) {
      if (l.level != LogLevel::Info) out.push_back(l.text);
    }
    return out;
  }
  bool Shown(const Ref<GameObject>& panel) { return panel->activeInHierarchy(); }
  std::string TextOf(const Ref<GameObject>& panel) { return panel->GetComponentInChildren<Text>()->text; }

  TempFolder folder;
  SimARService ar;
  SimScreen screen;
  SimInput input;
  SimCulture culture{"et-EE"};
  SimClock clock;
  FileGallery gallery;
  FakeCapture capture;
  Scene scene;
  UIController* ui = nullptr;
  ARPrefabManager* manager = nullptr;
  SpawnPrefabOnPlane* spawner = nullptr;
  GameEventHandler* events = nullptr;
  LocationNavigationHandler* nav = nullptr;
  ScreenshotHandler* shots = nullptr;
  AudioSource* sharedAudio = nullptr;
  GameObject* item = nullptr;

 private:
  GameObject* Panel(const std::string& name, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    o->AddComponent<Text>();
    return o;
  }
  void BuildCanvas() {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    ui = canvas->AddComponent<UIController>();
    ui->_compass = Panel("Compass", canvas);
    GameObject* location = scene.CreateObject("Location", canvas);
    ui->_location = location;
    ui->_locationInfo = Panel("LocationInfo", location);
    ui->_nextLocationButton = Panel("NextLocationButton", location);
    ui->_nextLocationNavigation = Panel("NextLocationNavigation", location);
    ui->_tutorialText = Panel("TutorialText", canvas);
    ui->_helpButton = Panel("HelpButton", canvas);
    GameObject* shutter = Panel("CameraShutterButton", canvas);
    shutter->AddComponent<Button>();
    shutter->SetActive(false);
    ui->_cameraShutterButton = shutter;
  }
  void BuildAR() {
    GameObject* sessionTemplate = scene.CreateTemplate("AR Session");
    sessionTemplate->SetTag("ARSession");
    sessionTemplate->AddComponent<ARSession>();
    Camera* cam = scene.CreateTemplate("AR Camera", sessionTemplate)->AddComponent<Camera>();
    cam->pixelWidth = 216;
    cam->pixelHeight = 468;
    GameObject* arObject = scene.CreateObject("AR");
    arObject->SetTag("AR");
    manager = arObject->AddComponent<ARPrefabManager>();
    manager->_arSceneManagerPrefab = sessionTemplate;
    spawner = arObject->AddComponent<SpawnPrefabOnPlane>();
    spawner->SetEnabled(false);
    arObject->AddComponent<ARPlaneManager>()->SetEnabled(false);
  }
  void BuildGameController() {
    GameObject* gc = scene.CreateObject("GameController");
    gc->SetTag("GameController");
    events = gc->AddComponent<GameEventHandler>();
    nav = gc->AddComponent<LocationNavigationHandler>();
    gc->AddComponent<Timer>()->SetEnabled(false);
    shots = gc->AddComponent<ScreenshotHandler>();
    shots->_UI = ui;
    sharedAudio = gc->AddComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Püstol";
    clip->length = 1;
    sharedAudio->clip = clip;
    LocationAR start, here;
    start.location.locationSelection = LocationSelection::Algus;
    here.location.locationSelection = LocationSelection::Kirikuaed;
    events->_locationMap = {start, here};
    ButtonBinding take;
    take.target = shots;
    take.method = "TakeScreenshot";
    ui->_cameraShutterButton->GetComponent<Button>()->onClick.push_back(take);
  }
};

}  // namespace rada::activitytest
