// The PNG encoder of the build without ISA-L (WebAssembly): stb_image_write on one thread. It
// takes the same pixels and gives the same errors as the strip encoder; only the bytes differ.
// EncodePngStb is built everywhere (the desktop's tests read its files back); the PngEncoder
// class on top of it only where RADA_STB_ENCODERS says this build encodes with it.
#include <algorithm>
#include <cstring>

#include "render/PngEncoder.h"
#include "render/PngEncoderStbDeflate.h"

// stb's own code, kept to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS rada::DeflatePngRows
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace rada {

namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodePngStb(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
                  PngEncoder::PixelOrder order) {
  using PixelOrder = PngEncoder::PixelOrder;
  out.clear();
  if (!PngEncodableSize(width, height, error)) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  bool opaque = true;
  for (size_t i = 0; i < count && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
  if (!opaque && order == PixelOrder::kBgraOpaque) {
    error = "the BGRA picture has pixels that are not opaque";
    return false;
  }
  // Opaque everywhere: RGB, as the strip encoder writes it.
  const int channels = opaque ? 3 : 4;
  std::vector<uint8_t> pixels(count * static_cast<size_t>(channels));
  const bool bgra = order == PixelOrder::kBgraOpaque;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + i * 4;
    uint8_t* q = pixels.data() + i * static_cast<size_t>(channels);
    q[0] = bgra ? p[2] : p[0];
    q[1] = p[1];
    q[2] = bgra ? p[0] : p[2];
    if (channels == 4) q[3] = p[3];
  }
  // Every row filtered with "up" and the shortest hash chains, set once for every thread: a
  // full-screen frame in a fraction of the time of trying all five filters a row at the default
  // level, and a few per cent larger.
  static const bool configured = [] {
    stbi_write_force_png_filter = 2;
    stbi_write_png_compression_level = 5;
    return true;
  }();
  (void)configured;
  if (stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels) == 0) {
    out.clear();
    error = "the PNG writer refused the picture";
    return false;
  }
  return true;
}

#ifdef RADA_STB_ENCODERS
struct PngEncoder::Strip {};

PngEncoder::PngEncoder(int threads, int level) : threads_(std::max(1, threads)), level_(std::clamp(level, 0, 3)) {}

PngEncoder::~PngEncoder() = default;

bool PngEncoder::Encode(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
                        PixelOrder order) {
  return EncodePngStb(rgba, width, height, out, error, order);
}
#endif

}  // namespace rada
