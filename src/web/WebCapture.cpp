/*
 * Holds the last frame the page drew, and cuts and encodes pictures from it. A Render that
 * succeeded has to come before ReadPixels, which copies a rectangle of the held frame into the
 * caller's image. EncodeToPNG works on whatever image it is handed and needs no frame.
 */
#include "web/WebCapture.h"

#include <algorithm>
#include <cstring>

#include "render/PngEncoder.h"

namespace rada {

namespace {
constexpr int32_t kMaxSide = 16384;  // pixels; larger than any phone's screen
}

WebCapture::WebCapture() = default;
// Defined here, where PngEncoder is a complete type: the header only declares it, and the
// unique_ptr must be able to delete it.
WebCapture::~WebCapture() = default;

bool WebCapture::Render(int32_t width, int32_t height) {
  // Cleared before the checks, so a refused or failed draw leaves nothing to read, not even the
  // frame before it.
  rendered_ = false;
  if (!draw_ || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  frame_.width = width;
  frame_.height = height;
  frame_.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  rendered_ = draw_(width, height, frame_.pixels.data());
  return rendered_;
}

bool WebCapture::ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) {
  if (!rendered_) {
    error = "nothing has been rendered yet";
    return false;
  }
  if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > frame_.width ||
      rect.y + rect.height > frame_.height) {
    error = "the rectangle " + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
            std::to_string(rect.width) + " x " + std::to_string(rect.height) + " leaves the " +
            std::to_string(frame_.width) + " x " + std::to_string(frame_.height) + " screen";
    return false;
  }
  out.width = rect.width;
  out.height = rect.height;
  out.pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
  const size_t row = static_cast<size_t>(rect.width) * 4;
  // The rectangle's y counts up from the bottom; the frame's rows go down from the top.
  const int32_t top = frame_.height - (rect.y + rect.height);
  for (int32_t r = 0; r < rect.height; ++r) {
    const size_t from = (static_cast<size_t>(top + r) * static_cast<size_t>(frame_.width) + rect.x) * 4;
    std::memcpy(out.pixels.data() + static_cast<size_t>(r) * row, frame_.pixels.data() + from, row);
  }
  return true;
}

bool WebCapture::EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) {
  // The encoder gets a bare pointer and the two sides, so the buffer has to hold exactly four
  // bytes for each pixel.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    error = "the picture's " + std::to_string(image.pixels.size()) + " bytes do not make " +
            std::to_string(image.width) + " x " + std::to_string(image.height) + " RGBA pixels";
    return false;
  }
  // One strip: the page has one thread.
  if (!encoder_) encoder_ = std::make_unique<PngEncoder>(1);
  return encoder_->Encode(image.pixels.data(), image.width, image.height, out, error);
}

}  // namespace rada
