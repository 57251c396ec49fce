/*
 * Turns calls from the game into changes on the HUD panels: active flags, texts, the station
 * picture and the layout of the distance text. Start puts a few panels into their opening state;
 * after that the setters and toggles act at once. Only the timed location text needs Update, which
 * counts it down and then hides it. Panels are reached through helpers or checks that pass over an
 * unset reference, so a call for a missing panel does nothing.
 */
#include "tour/UIController.h"

#include <string_view>
#include <utility>

#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/PlayerTexts.h"

namespace rada {

RADA_COMPONENT_IMPL(UIController)

namespace {

// A panel the designer left unset is skipped: the rest of the HUD goes on working.
void SetShown(const Ref<GameObject>& panel, bool shown) {
  if (GameObject* o = panel.get()) o->SetActive(shown);
}

// The first text element on the panel or below it, looked up afresh each time.
Text* FirstText(const Ref<GameObject>& panel) {
  GameObject* o = panel.get();
  return o != nullptr ? o->GetComponentInChildren<Text>() : nullptr;
}

// An equal text is left as it is, so a text set again every frame copies nothing.
void SetText(const Ref<GameObject>& panel, std::string_view text) {
  Text* t = FirstText(panel);
  if (t != nullptr && t->text != text) t->text.assign(text);
}

}  // namespace

void UIController::Start() {
  // The player may walk for a long while without touching the screen, so it is kept from going
  // dark. A device without a screen service skips this.
  if (IScreen* screen = scene().services().screen) screen->SetSleepTimeout(kNeverSleep);
  SetShown(_tutorialText, false);
  SetShown(_cameraShutterButton, false);
  SetShown(_nextLocationButton, false);
  SetShown(_helpMenu, false);
  SetShown(_helpButton, true);
  SetShown(_compass, true);
}

// Counts down only while a timed text is up. With a timeout of 3 and frames of 0.5 seconds, the
// sixth frame reaches 0 and hides the box. The flag is cleared first, so the hiding happens once
// and a box shown later stays. The surrounding location panel is left on, as it also holds the
// next-station controls.
void UIController::Update() {
  if (!_isFading) return;
  _timeout -= DeltaTime();
  if (_timeout > 0) return;
  _isFading = false;
  SetShown(_locationInfo, false);
}

void UIController::SetLocationText(const std::string& text) {
  SetShown(_location, true);
  SetShown(_locationInfo, true);
  SetText(_locationInfo, text);
}

// A second call during a countdown replaces the remaining time, it does not add to it. With a
// timeout of zero or less the box goes at the next Update.
void UIController::SetLocationText(const std::string& text, float timeout) {
  _isFading = true;
  _timeout = timeout;
  SetLocationText(text);
}

void UIController::SetTutorialText(std::string text) {
  SetShown(_tutorialText, true);
  SetText(_tutorialText, text);
}

void UIController::SetNextLocationButtonText(std::string text) { SetText(_nextLocationButton, text); }

// All three parts are set together, and an empty address or picture hides its element, so nothing
// of the previous station stays on view.
void UIController::SetNextLocation(std::string locationName, std::string address, AssetRef<Sprite> image) {
  SetNextLocationName(std::move(locationName));
  SetNextLocationAddress(std::move(address));
  SetNextLocationImage(std::move(image));
}

void UIController::SetNextLocationName(std::string locationName) {
  // '_' is a single byte that never occurs inside a UTF-8 sequence, so Estonian letters pass.
  for (char& c : locationName) {
    // Changes the method's own copy, taken by value: "Old_Mill" is shown as "Old Mill" while the
    // caller's name keeps its underscore.
    if (c == '_') c = ' ';
  }
  std::string line;
  FillText(line, PlayerTexts::Of(scene()).nextStation, PlayerTexts::kStation, locationName);
  SetText(_nextLocationName, line);
}

void UIController::SetNextLocationAddress(std::string address) {
  if (address.empty()) {
    SetShown(_nextLocationAddress, false);
    return;
  }
  // Switched on again here because an earlier station without an address may have hidden the line.
  SetShown(_nextLocationAddress, true);
  std::string line;
  FillText(line, PlayerTexts::Of(scene()).address, PlayerTexts::kAddress, address);
  SetText(_nextLocationAddress, line);
}

void UIController::SetNextLocationImage(AssetRef<Sprite> image) {
  if (!image) {
    SetShown(_nextLocationImage, false);
    return;
  }
  SetShown(_nextLocationImage, true);
  GameObject* frame = _nextLocationImage.get();
  // The sprite belongs on the frame's first child, not on the frame itself, so the order of the
  // children in the scene matters. Without a child the frame is shown and its picture is left
  // alone.
  GameObject* picture = frame != nullptr ? frame->GetChild(0) : nullptr;
  if (picture == nullptr) return;
  if (Image* element = picture->GetComponent<Image>()) element->sprite = std::move(image);
}

void UIController::ToggleUI(bool isVisible, bool disableHelp) {
  SetShown(_compass, isVisible);
  SetShown(_location, isVisible);
  SetShown(_tutorialText, isVisible);
  // Hidden for either value of isVisible; showing the HUD again does not bring the shutter button
  // back, ToggleCameraShutterButton does.
  SetShown(_cameraShutterButton, false);
  SetShown(_helpButton, true);
  // The help button survives hiding the HUD unless disableHelp is set: (false, false) leaves it
  // on, (false, true) hides it, and with isVisible true it is shown either way.
  if (disableHelp) SetShown(_helpButton, isVisible);
}

void UIController::ToggleCompass(bool isVisible) { SetShown(_compass, isVisible); }

void UIController::ToggleLocation(bool isVisible) { SetShown(_location, isVisible); }

void UIController::ToggleLocationText(bool isVisible) {
  // The box lies inside the location panel, so showing it switches the panel on too. Hiding leaves
  // the panel on, since its other contents may be in use. The next two toggles follow the same
  // rule.
  if (isVisible) SetShown(_location, true);
  SetShown(_locationInfo, isVisible);
}

void UIController::ToggleNextLocationButton(bool isVisible) {
  if (isVisible) SetShown(_location, true);
  SetShown(_nextLocationButton, isVisible);
}

void UIController::ToggleNextLocationNavigation(bool isVisible) {
  if (isVisible) SetShown(_location, true);
  SetShown(_nextLocationNavigation, isVisible);
}

void UIController::ToggleTutorialText(bool isVisible) { SetShown(_tutorialText, isVisible); }

void UIController::ToggleCameraShutterButton(bool isVisible) { SetShown(_cameraShutterButton, isVisible); }

void UIController::ToggleHelpButton(bool isVisible) { SetShown(_helpButton, isVisible); }

// The help button's binding opens the menu with true, its close control hides it with false.
void UIController::ToggleHelpMenu(bool isVisible) { SetShown(_helpMenu, isVisible); }

void UIController::ToggleMapWrapper(bool isVisible) { SetShown(_mapWrapper, isVisible); }

void UIController::ToggleNeedle(bool isVisible) { SetShown(_needle, isVisible); }

void UIController::ToggleDebug(bool isVisible) { SetShown(_debug, isVisible); }

void UIController::ResizeDistance() {
  GameObject* text = _distanceText.get();
  if (text == nullptr || text->parent() == nullptr) return;
  text->transform().SetPosition(text->parent()->transform().position());
}

void UIController::ResizeDistanceText(int newSize) {
  GameObject* text = _distanceText.get();
  if (text == nullptr) return;
  // Looks on the object itself, without the search through children that FirstText makes.
  if (Text* element = text->GetComponent<Text>()) element->fontSize = newSize;
}

}  // namespace rada
