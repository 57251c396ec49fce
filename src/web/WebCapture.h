#pragma once
// Screen capture in the browser: the page draws the frame (the camera picture and the HUD, as
// the player sees it) into the capture's buffer when the game asks for one, and the PNG encoder
// makes the photo of it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Capture.h"

namespace rada {

class PngEncoder;

class WebCapture final : public ICapture {
 public:
  // Draws the screen into width x height RGBA pixels (row 0 at the top); false when it cannot.
  using DrawFrame = std::function<bool(int32_t width, int32_t height, uint8_t* rgba)>;

  WebCapture();
  ~WebCapture() override;

  void SetDrawFrame(DrawFrame draw) { draw_ = std::move(draw); }
  // Draws the frame now, at the screen's size in pixels. False, with nothing to read, when the
  // page cannot draw it.
  bool Render(int32_t width, int32_t height);

  bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) override;
  bool EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) override;

 private:
  DrawFrame draw_;
  RgbaImage frame_;
  bool rendered_ = false;
  std::unique_ptr<PngEncoder> encoder_;
};

}  // namespace rada
