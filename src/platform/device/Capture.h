#pragma once
// Screen capture: reads the rendered frame and encodes pictures as PNG.
//
// The frame is rendered on demand only (the scene's end-of-frame step draws it when a routine
// waits for the end of the frame, or when the host writes frames), so a capture is read from a
// routine after `co_await EndOfFrame{}`.

#include <cstdint>
#include <string>
#include <vector>

namespace rada {

// RGBA8 pixels, row 0 at the top, 4 bytes a pixel, no padding between rows.
struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// A rectangle of the screen in pixels; x to the right and y up from the bottom-left corner, as
// in screen space.
struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class ICapture {
 public:
  virtual ~ICapture() = default;
  // Reads the last rendered frame's rectangle into out (row 0 the rectangle's top row). False
  // with a reason in error when nothing has been rendered or the rectangle leaves the screen.
  virtual bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) = 0;
  // Encodes a picture as a PNG file's bytes. False with a reason in error when it cannot.
  virtual bool EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) = 0;
  // Reads the last rendered frame's rectangle and encodes it as a PNG file's bytes in out, as
  // ReadPixels then EncodeToPNG do; scratch holds the pixels where a capture has to copy them
  // first. A capture that can encode its frame buffer where it lies does so (same bytes). The
  // reason in error says which of the two failed.
  virtual bool EncodeScreenToPNG(const PixelRect& rect, RgbaImage& scratch, std::vector<uint8_t>& out,
                                 std::string& error) {
    std::string why;
    if (!ReadPixels(rect, scratch, why)) {
      error = "the screen could not be read: " + why;
      return false;
    }
    if (!EncodeToPNG(scratch, out, why)) {
      error = "the picture could not be encoded: " + why;
      return false;
    }
    return true;
  }
};

}  // namespace rada
