/*
 * The fixture's simulated devices are plugged into the scene's services when it is constructed,
 * and Build then creates the objects, wires the controllers' fields and finishes loading. A test
 * calls Build once before it runs frames or reads the HUD, since the pointers are null until then.
 * Frame and Run move simulated time forward, and the remaining helpers read panel texts and the
 * scene's log.
 */
#pragma once
// A small HUD and compass scene: the canvas with its panels, the game controller with the
// timer, and the compass object, with simulated location, compass, input and screen.

#include <gtest/gtest.h>

#include <string>

#include "navigation/CompassBehaviour.h"
#include "platform/device/CompassService.h"
#include "platform/device/Culture.h"
#include "platform/device/Input.h"
#include "platform/device/LocationService.h"
#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada::test {

// Palamuse, the tour's village: degrees latitude (x) and longitude (y).
inline constexpr Vec2 kPalamuse{58.68f, 26.58f};

class NavScene : public ::testing::Test {
 protected:
  // Panels of the HUD: one object each, text elements where the controller writes text.
  struct Hud {
    // The scene owns these objects; the struct only keeps plain pointers to them.
    GameObject* canvas = nullptr;
    GameObject* compass = nullptr;
    GameObject* location = nullptr;
    GameObject* debug = nullptr;
    GameObject* shutter = nullptr;
    GameObject* locationInfo = nullptr;
    GameObject* nextButton = nullptr;
    GameObject* nextNavigation = nullptr;
    GameObject* nextName = nullptr;
    GameObject* nextAddress = nullptr;
    GameObject* nextImage = nullptr;
    GameObject* nextImagePicture = nullptr;
    GameObject* tutorial = nullptr;
    GameObject* helpButton = nullptr;
    GameObject* helpMenu = nullptr;
    GameObject* mapWrapper = nullptr;
    GameObject* needle = nullptr;
    GameObject* distanceText = nullptr;
    GameObject* latitudeText = nullptr;
    GameObject* longitudeText = nullptr;
  };

  // The services point at members of this fixture and are set before Build creates a component, so
  // a component that looks for a device while loading finds one.
  NavScene() {
    Services& s = scene.services();
    s.location = &location;
    s.compass = &compassService;
    s.input = &input;
    s.screen = &screen;
  }

  // With withText the Text sits on the panel itself. Panels that carry a label on a child get a
  // second call with the panel as parent.
  GameObject* Panel(const std::string& name, GameObject* parent, bool withText = false) {
    GameObject* o = scene.CreateObject(name, parent);
    if (withText) o->AddComponent<Text>();
    return o;
  }

  // Builds the canvas, the controller object and (optionally) the compass object.
  void Build(bool withCompass = true, bool compassEnabled = true) {
    Hud& h = hud;
    h.canvas = scene.CreateObject("Canvas");
    h.canvas->SetTag("Canvas");
    ui = h.canvas->AddComponent<UIController>();
    h.compass = Panel("Compass", h.canvas);
    h.compass->transform().SetPosition(Vec3(540, 300, 0));
    h.needle = Panel("Needle", h.compass);
    h.distanceText = Panel("DistanceText", h.compass, true);
    // Placed 100 below the compass on purpose, so that a move onto the compass position can be
    // seen.
    h.distanceText->transform().SetPosition(Vec3(540, 200, 0));
    h.location = Panel("Location", h.canvas);
    h.locationInfo = Panel("LocationInfo", h.location);
    // This text is on a child of the info box, so hiding the box hides the text with it. TextOf
    // searches children for that reason.
    Panel("LocationInfoText", h.locationInfo, true);
    h.nextButton = Panel("NextButton", h.location);
    Panel("NextButtonLabel", h.nextButton, true);
    h.nextNavigation = Panel("NextNavigation", h.location);
    h.nextName = Panel("NextName", h.nextNavigation, true);
    h.nextAddress = Panel("NextAddress", h.nextNavigation, true);
    h.nextImage = Panel("NextImage", h.nextNavigation);
    h.nextImagePicture = Panel("Picture", h.nextImage);
    // The picture is a child of the frame object: the controller shows or hides the frame, while
    // the sprite is held here.
    h.nextImagePicture->AddComponent<Image>();
    h.debug = Panel("Debug", h.canvas);
    h.latitudeText = Panel("Latitude", h.debug, true);
    h.longitudeText = Panel("Longitude", h.debug, true);
    h.shutter = Panel("Shutter", h.canvas);
    h.tutorial = Panel("Tutorial", h.canvas, true);
    h.helpButton = Panel("HelpButton", h.canvas);
    h.helpMenu = Panel("HelpMenu", h.canvas);
    h.mapWrapper = Panel("MapWrapper", h.canvas);

    // Wiring comes after every panel exists and before FinishLoading, so the controller's start
    // steps find all their panels.
    ui->_compass = h.compass;
    ui->_location = h.location;
    ui->_debug = h.debug;
    ui->_cameraShutterButton = h.shutter;
    ui->_locationInfo = h.locationInfo;
    ui->_nextLocationButton = h.nextButton;
    ui->_nextLocationNavigation = h.nextNavigation;
    ui->_nextLocationName = h.nextName;
    ui->_nextLocationAddress = h.nextAddress;
    ui->_nextLocationImage = h.nextImage;
    ui->_tutorialText = h.tutorial;
    ui->_helpButton = h.helpButton;
    ui->_helpMenu = h.helpMenu;
    ui->_mapWrapper = h.mapWrapper;
    ui->_needle = h.needle;
    ui->_distanceText = h.distanceText;

    GameObject* controller = scene.CreateObject("GameController");
    controller->SetTag("GameController");
    timer = controller->AddComponent<Timer>();

    // Without a compass object the compass member stays null, so such tests must not use it.
    if (withCompass) {
      GameObject* o = scene.CreateObject("CompassObject");
      compass = o->AddComponent<CompassBehaviour>();
      compass->_pointer = h.needle;
      // The same Text component also belongs to the object in ui->_distanceText, so the compass
      // and the UI controller share one text element.
      compass->_distanceLog = h.distanceText->GetComponent<Text>();
      compass->_latitudeLog = h.latitudeText->GetComponent<Text>();
      compass->_longitudeLog = h.longitudeText->GetComponent<Text>();
      // Switched off before loading finishes, so the component is already disabled when the scene
      // starts.
      if (!compassEnabled) compass->SetEnabled(false);
    }
    scene.FinishLoading();
  }

  // One frame: the device's sensors advance, then the scene runs.
  void Frame(float dt = kFrame) {
    // The location goes first, so the components see this frame's position and not the previous
    // one.
    location.Advance(dt);
    scene.Tick(dt);
  }
  void Run(float seconds, float dt = kFrame) {
    // The half step absorbs rounding in the repeated float sum, so the number of frames is seconds
    // / dt rounded. Run(0.2f, 0.1f) compares t = 0 and 0.1 with 0.15 and runs two frames.
    for (float t = 0; t < seconds - dt * 0.5f; t += dt) Frame(dt);
  }

  std::string TextOf(GameObject* o) const {
    const Text* t = o->GetComponentInChildren<Text>();
    // The marker text keeps a missing Text element apart from one whose text is empty.
    return t != nullptr ? t->text : "<no text>";
  }
  std::string DistanceText() const { return TextOf(hud.distanceText); }
  bool Warned(std::string_view text) {
    for (const LogLine& l : scene.log().lines()) {
      // The level must be Warning and the whole line must match, not just a part of it. CountLines
      // also matches whole lines but takes every level.
      if (l.level == LogLevel::Warning && l.text == text) return true;
    }
    return false;
  }
  int CountLines(std::string_view text) {
    int n = 0;
    for (const LogLine& l : scene.log().lines()) n += l.text == text ? 1 : 0;
    return n;
  }

  // Usable as a default argument further up, because default arguments are resolved once the class
  // is complete.
  static constexpr float kFrame = 1.0f / 30.0f;

  Scene scene;
  SimLocationService location;
  SimCompassService compassService;
  SimInput input;
  SimScreen screen;
  Hud hud;
  UIController* ui = nullptr;
  Timer* timer = nullptr;
  CompassBehaviour* compass = nullptr;
};

}  // namespace rada::test
