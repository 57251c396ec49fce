#pragma once
// A small but complete tour scene for the tour tests: the game controller with its five
// components, the AR object, the HUD canvas with its panels, the compass panel, a station table
// and an end-screen template. Time is driven by Tick(); the save file lives in a fresh folder.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "activities/InnerMonologueHandler.h"
#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "ar/ImageDetection.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "host/device/TempFolder.h"
#include "navigation/CompassBehaviour.h"
#include "platform/ar/ARPlaneManager.h"
#include "platform/device/LocationService.h"
#include "platform/device/Storage.h"
#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/EndScreenController.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Store.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada::tourtest {

// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() : folder_("rada-tour-"), path_(folder_.path().string()) {}
  const std::string& path() const { return path_; }

 private:
  ScopedTempFolder folder_;
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The route of the test scene: the start point first, then every other station in the order
// of the enumeration. Station k stands about k * 200 m north of the start.
inline std::vector<LocationSelection> TestRoute() {
  return {LocationSelection::Algus,       LocationSelection::Koolimaja,          LocationSelection::Pastoraat,
          LocationSelection::Apteek,      LocationSelection::Palamuse_jahuveski, LocationSelection::Pagariäri,
          LocationSelection::Kirikuaed,   LocationSelection::Tuvikese_pood,      LocationSelection::Viru_veski,
          LocationSelection::Möldre_Talu, LocationSelection::Õpetaja_Lauri_tuba};
}

constexpr float kDt = 1.0f / 30.0f;
constexpr float kStartLatitude = 58.68f;
constexpr float kLongitude = 26.58f;
// About 200 m of latitude, degrees.
constexpr float kStationSpacing = 0.0018f;

class TourScene {
 public:
  // `storeFirst`: the save store is listed before the navigation handler on the game controller.
  explicit TourScene(std::vector<LocationSelection> route = TestRoute(), bool storeFirst = false)
      : route_(std::move(route)), storeFirst_(storeFirst) {
    scene.SetPersistentDataPath(folder.path());
    scene.services().location = &location;
    scene.services().storage = &storage;
    // About 100 m south of the start point: near, but not there yet.
    location.SetPlayerPosition(Vec2(kStartLatitude - kStationSpacing / 2, kLongitude));
    BuildCanvas();
    BuildCompass();
    BuildAR();
    BuildGameController();
    BuildEndScreen();
  }

  std::string savePath() const { return folder.path() + "/store.json"; }
  bool saveExists() const { return std::filesystem::exists(savePath()); }

  // Loads the scene and runs the first frame: start steps, the load and the first step.
  void Start() {
    scene.FinishLoading();
    Tick();
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      location.Advance(kDt);
      scene.Tick(kDt);
    }
  }

  // Puts the player at station `number` and runs frames until the arrival check has fired.
  // Half way there first, so that the walk is measured: the first fix after a navigation step
  // books no metres.
  bool WalkUntilArrived(int number, int maxFrames = 30 * 10) {
    const Vec2 from = location.playerPosition();
    const Vec2 to = StationPoint(static_cast<size_t>(number - 1));
    location.SetPlayerPosition((from + to) * 0.5f);
    Tick(45);
    location.SetPlayerPosition(StationPoint(static_cast<size_t>(number - 1)));
    for (int i = 0; i < maxFrames && !nav->currentlyAtLocation; ++i) Tick();
    return nav->currentlyAtLocation;
  }

  // Makes station `number` (from 1) current in the walking phase, as a resumed game would.
  void WalkTo(int number) {
    nav->currentLocationIndex = number - 1;
    nav->NavigateToNextDestination(true);
  }
  // Makes station `number` current and enters the at-station phase.
  void ArriveAt(int number) {
    WalkTo(number);
    nav->ReachedDestination();
  }

  Vec2 StationPoint(size_t index) const {
    return Vec2(kStartLatitude + kStationSpacing * static_cast<float>(index), kLongitude);
  }

  // Texts of the log's lines of one level, in order.
  std::vector<std::string> Lines(LogLevel level = LogLevel::Info) {
    std::vector<std::string> out;
    for (const LogLine& l : scene.log().lines()) {
      if (l.level == level) out.push_back(l.text);
    }
    return out;
  }
  std::string PanelText(const std::string& panel) {
    Text* t = panels.at(panel)->GetComponentInChildren<Text>();
    return t != nullptr ? t->text : "";
  }
  bool PanelShown(const std::string& panel) { return panels.at(panel)->activeSelf(); }

  TempFolder folder;
  SimLocationService location;
  FileStorage storage{folder.path()};
  Scene scene;
  std::vector<LocationSelection> route_;
  std::map<std::string, GameObject*> panels;
  std::map<LocationSelection, GameObject*> prefabs;
  UIController* ui = nullptr;
  CompassBehaviour* compass = nullptr;
  GameObject* arObject = nullptr;
  ARPrefabManager* arPrefabManager = nullptr;
  ImageDetection* imageDetection = nullptr;
  ARImageDetectionManager* detectionManager = nullptr;
  SpawnPrefabOnPlane* planeSpawner = nullptr;
  ARPlaneManager* planeManager = nullptr;
  GameObject* controller = nullptr;
  GameEventHandler* events = nullptr;
  LocationNavigationHandler* nav = nullptr;
  Timer* timer = nullptr;
  Store* store = nullptr;
  InnerMonologueHandler* monologue = nullptr;
  GameObject* endScreenTemplate = nullptr;
  EndScreenController* endScreenTemplateController = nullptr;
  AssetRef<AnimationClip> idleClip;
  AssetRef<AnimationClip> actionClip;

 private:
  GameObject* Panel(const std::string& name, GameObject* parent, bool withText = true) {
    GameObject* o = scene.CreateObject(name, parent);
    if (withText) o->AddComponent<Text>();
    panels[name] = o;
    return o;
  }

  void BuildCanvas() {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    ui = canvas->AddComponent<UIController>();
    GameObject* location = Panel("Location", canvas, false);
    ui->_location = location;
    ui->_compass = Panel("Compass", canvas, false);
    ui->_locationInfo = Panel("LocationInfo", location);
    ui->_nextLocationButton = Panel("NextLocationButton", location);
    GameObject* navigation = Panel("NextLocationNavigation", location, false);
    ui->_nextLocationNavigation = navigation;
    ui->_nextLocationName = Panel("NextLocationName", navigation);
    ui->_nextLocationAddress = Panel("NextLocationAddress", navigation);
    GameObject* picture = Panel("NextLocationImage", navigation, false);
    scene.CreateObject("Picture", picture)->AddComponent<Image>();
    ui->_nextLocationImage = picture;
    ui->_tutorialText = Panel("TutorialText", canvas);
    ui->_helpButton = Panel("HelpButton", canvas);
    ui->_helpMenu = Panel("HelpMenu", canvas);
    ui->_mapWrapper = Panel("MapWrapper", canvas, false);
    ui->_cameraShutterButton = Panel("CameraShutterButton", canvas);
    ui->_debug = Panel("Debug", canvas);
    ui->_needle = Panel("Needle", canvas, false);
    ui->_distanceText = Panel("DistanceText", panels["Compass"]);
  }

  void BuildCompass() {
    compassObject_ = scene.CreateObject("CompassPanel");
    compass = compassObject_->AddComponent<CompassBehaviour>();
    compass->_distanceLog = panels["DistanceText"]->GetComponent<Text>();
  }

  void BuildAR() {
    arObject = scene.CreateObject("AR");
    arObject->SetTag("AR");
    arPrefabManager = arObject->AddComponent<ARPrefabManager>();
    imageDetection = arObject->AddComponent<ImageDetection>();
    detectionManager = arObject->AddComponent<ARImageDetectionManager>();
    planeSpawner = arObject->AddComponent<SpawnPrefabOnPlane>();
    planeSpawner->SetEnabled(false);  // switched on only with content to place
    planeManager = arObject->AddComponent<ARPlaneManager>();
  }

  void BuildGameController() {
    controller = scene.CreateObject("GameController");
    controller->SetTag("GameController");
    events = controller->AddComponent<GameEventHandler>();
    if (storeFirst_) store = controller->AddComponent<Store>();
    nav = controller->AddComponent<LocationNavigationHandler>();
    timer = controller->AddComponent<Timer>();
    if (!storeFirst_) store = controller->AddComponent<Store>();
    monologue = controller->AddComponent<InnerMonologueHandler>();
    nav->_compass = compassObject_;
    imageDetection->_gameEventHandler = events;
    arPrefabManager->_store = store;

    for (size_t i = 0; i < route_.size(); ++i) {
      LocationAR entry;
      entry.location.locationSelection = route_[i];
      entry.location.coordinates->push_back(StationPoint(i));
      entry.location.address = "Tee " + std::to_string(i + 1);
      entry.location.flavorText = "Tere, " + ToString(route_[i]) + "!";
      GameObject*& prefab = prefabs[route_[i]];
      if (prefab == nullptr) prefab = scene.CreateTemplate("Content " + ToString(route_[i]));
      entry.arObject.prefab = prefab;
      entry.arObject.positionOffset = Vec3(0, 0, 2);
      events->_locationMap.push_back(entry);
    }
  }

  void BuildEndScreen() {
    endScreenTemplate = scene.CreateTemplate("EndScreen");
    endScreenTemplateController = endScreenTemplate->AddComponent<EndScreenController>();
    endScreenTemplate->AddComponent<AudioSource>();
    GameObject* result = scene.CreateTemplate("Result", endScreenTemplate);
    GameObject* distance = scene.CreateTemplate("Distance", endScreenTemplate);
    GameObject* slider = scene.CreateTemplate("Slider", endScreenTemplate);
    GameObject* toots = scene.CreateTemplate("Toots", endScreenTemplate);
    endScreenTemplateController->_resultText = result->AddComponent<Text>();
    endScreenTemplateController->_distanceText = distance->AddComponent<Text>();
    endScreenTemplateController->_resultSlider = slider->AddComponent<Slider>();
    idleClip = std::make_shared<AnimationClip>();
    idleClip->name = "Idle";
    idleClip->length = 1;
    actionClip = std::make_shared<AnimationClip>();
    actionClip->name = "Jump";
    actionClip->length = 1.5f;
    actionClip->wrapMode = WrapMode::Once;
    EndScreenController::SwitchAnimation character;
    character.animationController = toots->AddComponent<Animation>();
    character.idleAnimation = idleClip;
    character.actionAnimation = actionClip;
    endScreenTemplateController->_animations.push_back(character);
    endScreenTemplateController->_basePoints = 50;
    events->_endScreenPrefab = endScreenTemplate;
  }

  GameObject* compassObject_ = nullptr;
  bool storeFirst_ = false;
};

}  // namespace rada::tourtest
