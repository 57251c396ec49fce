#pragma once
// Photos of the screen: the camera shutter button calls TakeScreenshot, which hides the HUD,
// waits until the frame has been rendered, reads it, encodes it as PNG and saves it into the
// tour's gallery album (PlayerTexts::album, "Toots" by default) under a name made from the local date and time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/Capture.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace rada {

class UIController;

class ScreenshotHandler : public Component {
  RADA_COMPONENT(ScreenshotHandler)

 public:
  Ref<UIController> _UI;
  bool _isFinished = false;  // a photo has been saved and not yet reported

  template <class Visit>
  void Fields(Visit& v) {
    v("_UI", _UI, kPrivate);
    v("_isFinished", _isFinished, kPrivate);
  }

  // Starts a capture: the HUD is hidden at once and the picture read at the end of the frame.
  void TakeScreenshot();
  // True once for every saved photo.
  bool IsScreenshotTaken();

  // The file name for a date text: blanks become "_", slashes ".", then ".png".
  static std::string FileNameFor(std::string_view dateText);

 private:
  // The HUD elements the capture hides, as they were shown before it.
  struct HudShown {
    bool compass = false;
    bool location = false;
    bool tutorialText = false;
    bool helpButton = false;
  };

  Routine ScreenshotProcess();
  // A photo that could not be saved: says why, and gives the player the HUD and the shutter
  // button back to try again.
  void Fail(const std::string& reason, const HudShown& before);

  // Kept between photos: a full-screen picture is some 10 MB.
  RgbaImage image_;
  std::vector<uint8_t> png_;
};

}  // namespace rada
