#include "host/device/SimCapture.h"

#include <algorithm>
#include <bit>

#include "render/PngEncoder.h"
#include "render/Renderer.h"

namespace rada {

CaptureTools::CaptureTools() = default;
CaptureTools::~CaptureTools() = default;

SimCapture::SimCapture() = default;
SimCapture::~SimCapture() = default;

const Renderer* SimCapture::renderer() const { return tools_->renderer.get(); }

bool SimCapture::ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) {
  if (throwaway_) {
    out.width = 1;
    out.height = 1;
    out.pixels.assign(4, 0);
    ++reads_;
    return true;
  }
  Renderer* renderer = tools_->renderer.get();
  if (renderer == nullptr) {
    error = "nothing has been rendered yet";
    return false;
  }
  if (!renderer->ReadPixels(rect, out, error)) return false;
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
  if (throwaway_) {
    // Made once for every throwaway run of the process: a 1 x 1 picture costs nothing to keep.
    static const std::vector<uint8_t> kBlank = [] {
      const uint8_t pixel[4] = {0, 0, 0, 0};
      std::vector<uint8_t> png;
      std::string ignored;
      PngEncoder(1).Encode(pixel, 1, 1, png, ignored);
      return png;
    }();
    out = kBlank;
    return true;
  }
  CaptureTools& t = *tools_;
  if (!t.encoder) t.encoder = std::make_unique<PngEncoder>(std::max(1, t.encoderThreads));
  return t.encoder->Encode(image.pixels.data(), image.width, image.height, out, error);
}

bool SimCapture::EncodeScreenToPNG(const PixelRect& rect, RgbaImage& scratch, std::vector<uint8_t>& out,
                                   std::string& error) {
  const Renderer* renderer = tools_->renderer.get();
  if (throwaway_ || renderer == nullptr) return ICapture::EncodeScreenToPNG(rect, scratch, out, error);
  const Renderer::FrameRows rows = renderer->LastFrameRows();
  const bool wholeFrame = rect.x == 0 && rect.y == 0 && rect.width == rows.width && rect.height == rows.height;
  if (rows.data != nullptr && wholeFrame && std::endian::native == std::endian::little &&
      rows.stride == rows.width * 4) {
    CaptureTools& t = *tools_;
    if (!t.encoder) t.encoder = std::make_unique<PngEncoder>(std::max(1, t.encoderThreads));
    std::string ignored;
    // A frame with see-through pixels is refused here and converted to straight RGBA below.
    if (t.encoder->Encode(rows.data, rows.width, rows.height, out, ignored, PngEncoder::PixelOrder::kBgraOpaque)) {
      ++reads_;
      return true;
    }
  }
  return ICapture::EncodeScreenToPNG(rect, scratch, out, error);
}

void SimCapture::Render(const Scene& scene, const CameraView& view) {
  if (throwaway_) return;
  CaptureTools& t = *tools_;
  if (!t.renderer) t.renderer = std::make_unique<Renderer>();
  t.renderer->Render(scene, view);
}

}  // namespace rada
