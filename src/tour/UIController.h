#pragma once
// The one component through which the game shows, hides and fills the HUD panels. It sits on
// the object tagged "Canvas"; other components call its operations and never touch the panels.

#include <string>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace rada {

class GameObject;

class UIController : public Component {
  RADA_COMPONENT(UIController)
 public:
  // Designer-set panels. Showing and hiding is the object's active flag.
  Ref<GameObject> _compass;
  Ref<GameObject> _location;  // holds _locationInfo, _nextLocationButton, _nextLocationNavigation
  Ref<GameObject> _debug;
  Ref<GameObject> _cameraShutterButton;
  Ref<GameObject> _locationInfo;
  Ref<GameObject> _nextLocationButton;
  Ref<GameObject> _nextLocationNavigation;
  Ref<GameObject> _nextLocationName;
  Ref<GameObject> _nextLocationAddress;
  Ref<GameObject> _nextLocationImage;  // its first child carries the image element
  Ref<GameObject> _tutorialText;
  Ref<GameObject> _helpButton;
  Ref<GameObject> _helpMenu;
  Ref<GameObject> _mapWrapper;
  Ref<GameObject> _needle;
  Ref<GameObject> _distanceText;  // carries its text element on itself

  bool _isFading = false;  // a timed location text is counting down
  float _timeout = -1;     // seconds left until the timed location text is hidden

  template <class Visit>
  void Fields(Visit& v) {
    v("_compass", _compass, kPrivate);
    v("_location", _location, kPrivate);
    v("_debug", _debug, kPrivate);
    v("_cameraShutterButton", _cameraShutterButton, kPrivate);
    v("_locationInfo", _locationInfo, kPrivate);
    v("_nextLocationButton", _nextLocationButton, kPrivate);
    v("_nextLocationNavigation", _nextLocationNavigation, kPrivate);
    v("_nextLocationName", _nextLocationName, kPrivate);
    v("_nextLocationAddress", _nextLocationAddress, kPrivate);
    v("_nextLocationImage", _nextLocationImage, kPrivate);
    v("_tutorialText", _tutorialText, kPrivate);
    v("_helpButton", _helpButton, kPrivate);
    v("_helpMenu", _helpMenu, kPrivate);
    v("_mapWrapper", _mapWrapper, kPrivate);
    v("_needle", _needle, kPrivate);
    v("_distanceText", _distanceText, kPrivate);
    v("_isFading", _isFading, kPrivate);
    v("_timeout", _timeout, kPrivate);
  }

  void Start() override;
  void Update() override;

  // ---- Texts and pictures ----
  void SetLocationText(const std::string& text);
  // As SetLocationText(text), and hides the info box after `timeout` seconds of frame time.
  void SetLocationText(const std::string& text, float timeout);
  void SetTutorialText(std::string text);
  void SetNextLocationButtonText(std::string text);
  void SetNextLocation(std::string locationName, std::string address, AssetRef<Sprite> image);
  // The tour's next-station line (by default "Järgmine sihtpunkt: " and the name) with the
  // station's name, blanks for underscores.
  void SetNextLocationName(std::string locationName);
  // An empty address hides the address line.
  void SetNextLocationAddress(std::string address);
  // No picture hides the picture frame.
  void SetNextLocationImage(AssetRef<Sprite> image);

  // ---- Visibility (true shows, false hides) ----
  void ToggleUI(bool isVisible, bool disableHelp);
  void ToggleCompass(bool isVisible);
  void ToggleLocation(bool isVisible);
  void ToggleLocationText(bool isVisible);
  void ToggleNextLocationButton(bool isVisible);
  void ToggleNextLocationNavigation(bool isVisible);
  void ToggleTutorialText(bool isVisible);
  void ToggleCameraShutterButton(bool isVisible);
  void ToggleHelpButton(bool isVisible);
  void ToggleHelpMenu(bool isVisible);
  void ToggleMapWrapper(bool isVisible);
  void ToggleNeedle(bool isVisible);
  void ToggleDebug(bool isVisible);

  // ---- Distance text layout ----
  // Moves the distance text to its parent's world position (centred on the compass panel).
  void ResizeDistance();
  void ResizeDistanceText(int newSize);
};

}  // namespace rada
