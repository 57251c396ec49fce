#include "host/device/SimCapture.h"

#include "render/PngEncoder.h"
#include "render/Renderer.h"

namespace rada {

SimCapture::SimCapture() = default;
SimCapture::~SimCapture() = default;

bool SimCapture::ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) {
  if (!renderer_) {
    error = "nothing has been rendered yet";
    return false;
  }
  if (!renderer_->ReadPixels(rect, out, error)) return false;
  ++reads_;
  return true;
}

bool SimCapture::EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    error = "the picture's " + std::to_string(image.pixels.size()) + " bytes do not make " +
            std::to_string(image.width) + " x " + std::to_string(image.height) + " RGBA pixels";
    return false;
  }
  // Two strips on two cores: a full-screen photo fits in one frame.
  if (!encoder_) encoder_ = std::make_unique<PngEncoder>(2);
  return encoder_->Encode(image.pixels.data(), image.width, image.height, out, error);
}

void SimCapture::Render(const Scene& scene, const CameraView& view) {
  if (!renderer_) renderer_ = std::make_unique<Renderer>();
  renderer_->Render(scene, view);
}

}  // namespace rada
