/*
 * Runs a photo as one routine that notes which HUD elements are up, hides them, resumes at the end
 * of the frame, encodes the screen and stores the PNG in the gallery. Success leaves through a
 * single flag that IsScreenshotTaken hands out and clears, so a caller polling it sees each saved
 * photo once. Every early exit after the hiding goes through Fail, which puts the noted elements
 * back; success does not restore them here.
 */
#include "activities/ScreenshotHandler.h"

#include <cstdint>
#include <vector>

#include "platform/device/Capture.h"
#include "platform/device/Clock.h"
#include "platform/device/Culture.h"
#include "platform/device/Gallery.h"
#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Required.h"
#include "platform/scene/Scene.h"
#include "tour/PlayerTexts.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(ScreenshotHandler)

namespace {

// An element that was never assigned counts as hidden.
bool Shown(const Ref<GameObject>& element) { return element && element->activeSelf(); }

}  // namespace

void ScreenshotHandler::TakeScreenshot() { StartRoutine(ScreenshotProcess()); }

bool ScreenshotHandler::IsScreenshotTaken() {
  if (!_isFinished) return false;
  _isFinished = false;
  return true;
}

std::string ScreenshotHandler::FileNameFor(std::string_view dateText) {
  std::string name(dateText);
  // For example "5/6 7:08" becomes "5/6_7:08" here and "5.6_7:08.png" in the end.
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  // A slash left in the name could be read as a folder separator.
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  return name + ".png";
}

Routine ScreenshotHandler::ScreenshotProcess() {
  UIController& ui = Required(_UI, *this, "_UI");
  // Must be read before ToggleUI; afterwards the elements would read as hidden and Fail would have
  // nothing to bring back.
  const HudShown before{Shown(ui._compass), Shown(ui._location), Shown(ui._tutorialText), Shown(ui._helpButton)};
  ui.ToggleUI(false, true);

  co_await EndOfFrame{};

  const Services& services = scene().services();
  if (services.screen == nullptr || services.capture == nullptr) {
    Fail("the device has no screen capture", before);
    co_return;
  }
  if (services.gallery == nullptr) {
    Fail("the device has no gallery", before);
    co_return;
  }
  if (services.clock == nullptr || services.culture == nullptr) {
    Fail("the device has no clock to name the photo by", before);
    co_return;
  }
  const int32_t width = services.screen->width();
  const int32_t height = services.screen->height();
  std::string error;
  if (!services.capture->EncodeScreenToPNG(PixelRect{0, 0, width, height}, image_, png_, error)) {
    Fail(error, before);
    co_return;
  }
  const std::string name = FileNameFor(services.culture->FormatDateTime(services.clock->Now()));
  std::string savedAs;
  if (!services.gallery->SaveImage(PlayerTexts::Of(scene()).album, name, png_, savedAs, error)) {
    Fail(error, before);
    co_return;
  }
  Debug().Log("Saved " + savedAs);
  // Set only once the gallery has accepted the picture, so a failed photo never looks finished to
  // the poller.
  _isFinished = true;
}

void ScreenshotHandler::Fail(const std::string& reason, const HudShown& before) {
  Debug().Warning("Photo not saved: " + reason);
  UIController* ui = _UI.get();
  if (ui == nullptr) return;
  ui->ToggleCompass(before.compass);
  ui->ToggleLocation(before.location);
  ui->ToggleTutorialText(before.tutorialText);
  ui->ToggleHelpButton(before.helpButton);
  ui->ToggleCameraShutterButton(true);
}

}  // namespace rada
