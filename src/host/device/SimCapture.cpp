/*
 * Gives the simulated phone its screen pixels and PNGs from one of three sources: a blank 1 x 1
 * picture (throwaway), opaque black (plain) or the last frame the renderer drew. Throwaway is
 * tested first and wins over plain. Rendered pixels exist only once Render has run, so a read
 * before it fails. The renderer, the encoder and the cached black PNG sit behind tools_, which may
 * outlast one capture, while the mode flags and the read count belong to the capture itself.
 */
#include "host/device/SimCapture.h"

#include <algorithm>
#include <bit>

#include "render/PngEncoder.h"
#if RADA_HAS_RENDERER
#include "render/Renderer.h"
#endif

namespace rada {

CaptureTools::CaptureTools() = default;
CaptureTools::~CaptureTools() = default;

SimCapture::SimCapture() = default;
SimCapture::~SimCapture() = default;

const Renderer* SimCapture::renderer() const {
#if RADA_HAS_RENDERER
  return tools_->renderer.get();
#else
  return nullptr;
#endif
}

namespace {

// Whether a plain frame can be read of the rectangle: it lies on a screen of at most 16384
// pixels a side.
bool PlainRectFits(const PixelRect& rect, std::string& error) {
  constexpr int32_t kMaxSide = 16384;
  if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.width > kMaxSide ||
      rect.height > kMaxSide) {
    error = "the rectangle " + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
            std::to_string(rect.width) + " x " + std::to_string(rect.height) + " is not a part of a screen";
    return false;
  }
  return true;
}

// A plain frame: opaque black.
bool ReadPlainFrame(const PixelRect& rect, RgbaImage& out, std::string& error) {
  if (!PlainRectFits(rect, error)) return false;
  out.width = rect.width;
  out.height = rect.height;
  // The side limit caps this at 16384 x 16384 x 4 = 1,073,741,824 bytes.
  out.pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
  for (size_t i = 0; i < out.pixels.size(); i += 4) {
    out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = 0;
    out.pixels[i + 3] = 255;
  }
  return true;
}

}  // namespace

bool SimCapture::ReadRendered([[maybe_unused]] const PixelRect& rect, [[maybe_unused]] RgbaImage& out,
                              std::string& error) {
#if RADA_HAS_RENDERER
  Renderer* renderer = tools_->renderer.get();
  if (renderer == nullptr) {
    error = "nothing has been rendered yet";
    return false;
  }
  return renderer->ReadPixels(rect, out, error);
#else
  error = kNoRenderer;
  return false;
#endif
}

Renderer* SimCapture::renderer() {
#if RADA_HAS_RENDERER
  return tools_->renderer.get();
#else
  return nullptr;
#endif
}

bool SimCapture::ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) {
  if (throwaway_) {
    out.width = 1;
    out.height = 1;
    // Four zero bytes are one transparent pixel. The rectangle is not looked at, so one that a
    // plain read refuses succeeds here.
    out.pixels.assign(4, 0);
    ++reads_;
    return true;
  }
  if (!(plain_ ? ReadPlainFrame(rect, out, error) : ReadRendered(rect, out, error))) return false;
  ++reads_;
  return true;
}

bool SimCapture::EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) {
  // Four bytes a pixel with no padding: 2 x 3 needs exactly 24. The test precedes the throwaway
  // case, so a malformed picture fails there too.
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
  // The thread count is taken only when the encoder is made; changing encoderThreads later does
  // nothing to an encoder that exists.
  if (!t.encoder) t.encoder = std::make_unique<PngEncoder>(std::max(1, t.encoderThreads));
  return t.encoder->Encode(image.pixels.data(), image.width, image.height, out, error);
}

bool SimCapture::EncodeScreenToPNG(const PixelRect& rect, RgbaImage& scratch, std::vector<uint8_t>& out,
                                   std::string& error) {
  // Throwaway runs stay out of this cache: it is filed under the asked size, while their picture
  // is 1 x 1.
  if (plain_ && !throwaway_) {
    CaptureTools& t = *tools_;
    if (t.plainPng.empty() || t.plainWidth != rect.width || t.plainHeight != rect.height) {
      t.plainPng.clear();
      // Encoded into a local first, so a failure leaves `out` as it was and the cache empty.
      std::vector<uint8_t> png;
      if (!ICapture::EncodeScreenToPNG(rect, scratch, png, error)) return false;
      t.plainPng = std::move(png);
      t.plainWidth = rect.width;
      t.plainHeight = rect.height;
    } else {
      // The same picture again; the rectangle is still checked as a read would.
      std::string why;
      // The cache key leaves out x and y: after 0, 0, 100 x 200 a request for -5, 0, 100 x 200
      // matches it too, and only this test refuses it.
      if (!PlainRectFits(rect, why)) {
        error = "the screen could not be read: " + why;
        return false;
      }
      // A hit does not go through ReadPixels, so the read is counted here.
      ++reads_;
    }
    out = t.plainPng;
    return true;
  }
#if RADA_HAS_RENDERER
  const Renderer* renderer = tools_->renderer.get();
  if (throwaway_ || renderer == nullptr) return ICapture::EncodeScreenToPNG(rect, scratch, out, error);
  const Renderer::FrameRows rows = renderer->LastFrameRows();
  const bool wholeFrame = rect.x == 0 && rect.y == 0 && rect.width == rows.width && rect.height == rows.height;
  // Encode is given no stride, so the rows must be packed: a row of 1080 pixels has to take
  // exactly 4320 bytes. Anything else takes the general path at the end.
  if (rows.data != nullptr && wholeFrame && std::endian::native == std::endian::little &&
      rows.stride == rows.width * 4) {
    CaptureTools& t = *tools_;
    if (!t.encoder) t.encoder = std::make_unique<PngEncoder>(std::max(1, t.encoderThreads));
    // Dropped because a refusal is no failure yet: the general path tries again and reports its
    // own error.
    std::string ignored;
    // A frame with see-through pixels is refused here and converted to straight RGBA below.
    if (t.encoder->Encode(rows.data, rows.width, rows.height, out, ignored, PngEncoder::PixelOrder::kBgraOpaque)) {
      ++reads_;
      return true;
    }
  }
#endif
  return ICapture::EncodeScreenToPNG(rect, scratch, out, error);
}

void SimCapture::Render([[maybe_unused]] const Scene& scene, [[maybe_unused]] const CameraView& view,
                        [[maybe_unused]] int width, [[maybe_unused]] int height) {
#if RADA_HAS_RENDERER
  if (throwaway_ || plain_ || width <= 0 || height <= 0) return;
  CaptureTools& t = *tools_;
  if (!t.renderer || t.renderer->width() != width || t.renderer->height() != height) {
    // A new size replaces the renderer, so pointers got from renderer() before it dangle and must
    // be fetched again.
    t.renderer = std::make_unique<Renderer>(width, height);
  }
  t.renderer->Render(scene, view);
#endif
}

}  // namespace rada
