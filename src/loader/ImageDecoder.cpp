#include "loader/ImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "loader/AssetDecoder.h"

namespace rada {

namespace {

// ---- PNG: libpng's progressive-free classic reader, so that 16-bit samples keep their values
// (the simplified reader takes a 16-bit file without gAMA for linear light and brightens it).

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t used;
  char message[256];
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->used) png_error(png, "the file ends inside the picture");
  std::memcpy(out, src->data + src->used, n);
  src->used += n;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// The C part, free of objects with destructors so that libpng's longjmp skips none. Reads the
// header and sets the transforms to RGBA8; returns false on damage, the reason in src.message.
bool PngHeader(png_structp png, png_infop info, uint32_t& width, uint32_t& height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info);
  const int colour = png_get_color_type(png, info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");
  return true;
}

bool PngPixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

bool DecodePng(std::span<const uint8_t> bytes, Sprite& out, std::string& error) {
  PngSource src{bytes.data(), bytes.size(), 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, PngFail, PngWarn);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "the PNG decoder could not start";
    return false;
  }
  png_set_read_fn(png, &src, PngRead);
  // The pixel limit is ours; libpng's own would refuse sooner with words of its own.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  uint32_t width = 0;
  uint32_t height = 0;
  bool ok = PngHeader(png, info, width, height);
  std::vector<uint8_t> pixels;
  if (!ok) {
    error = std::string("corrupt PNG data: ") + src.message;
  } else if (std::string refused = PictureSizeError("PNG", width, height); !refused.empty()) {
    error = std::move(refused);
    ok = false;
  } else {
    pixels.resize(static_cast<size_t>(width) * height * 4);
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 4;
    ok = PngPixels(png, rows.data());
    if (!ok) error = std::string("corrupt PNG data: ") + src.message;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return false;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels = std::move(pixels);
  return true;
}

// ---- JPEG ----

// libjpeg's words for a valid file it cannot decode: a sample precision or coding process it
// was not built for.
bool Unsupported(const std::string& message) {
  return message.rfind("Unsupported", 0) == 0 || message.find("not supported") != std::string::npos ||
         message.find("omitted at compile time") != std::string::npos;
}

// "corrupt JPEG data: ..." or "unsupported JPEG: ...", without libjpeg's own prefix of the same
// meaning.
std::string JpegError(const std::string& message) {
  std::string text = message;
  static constexpr std::string_view kPrefix = "Corrupt JPEG data: ";
  if (text.rfind(kPrefix, 0) == 0) text.erase(0, kPrefix.size());
  return (Unsupported(text) ? "unsupported JPEG: " : "corrupt JPEG data: ") + text;
}

// A warning that leaves pixels undecoded ("Premature end of JPEG file", "... premature end of
// data segment"): the data ends early, and libjpeg fills the rest in grey.
bool LosesPixels(const std::string& warning) {
  return warning.find("Premature end") != std::string::npos || warning.find("premature end") != std::string::npos;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, Sprite& out, std::string& error) {
  tjhandle tj = tjInitDecompress();
  if (tj == nullptr) {
    error = "the JPEG decoder could not start";
    return false;
  }
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  const auto size = static_cast<unsigned long>(bytes.size());
  if (tjDecompressHeader3(tj, bytes.data(), size, &width, &height, &subsampling, &colorspace) != 0) {
    error = JpegError(tjGetErrorStr2(tj));
    tjDestroy(tj);
    return false;
  }
  if (std::string refused = PictureSizeError("JPEG", static_cast<uint64_t>(std::max(width, 0)),
                                             static_cast<uint64_t>(std::max(height, 0)));
      !refused.empty()) {
    error = std::move(refused);
    tjDestroy(tj);
    return false;
  }
  // Ink pictures come out as CMYK and are turned into light here; the rest as RGBA directly.
  const bool ink = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (tjDecompress2(tj, bytes.data(), size, pixels.data(), width, 0, height, ink ? TJPF_CMYK : TJPF_RGBA, 0) != 0) {
    const std::string message = tjGetErrorStr2(tj);
    if (tjGetErrorCode(tj) == TJERR_FATAL || LosesPixels(message)) {
      error = JpegError(message);
      tjDestroy(tj);
      return false;
    }
  }
  tjDestroy(tj);
  if (ink) {
    // Adobe's CMYK JPEGs store inverted ink, so each channel is already "light left": R = C*K.
    for (size_t i = 0; i < pixels.size(); i += 4) {
      const unsigned k = pixels[i + 3];
      for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * k + 127) / 255);
      pixels[i + 3] = 0xFF;
    }
  }
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  return true;
}

}  // namespace

bool ImageDecoder::Decode(std::span<const uint8_t> bytes, Sprite& out, std::string& error) {
  if (IsPng(bytes)) return DecodePng(bytes, out, error);
  if (IsJpeg(bytes)) return DecodeJpeg(bytes, out, error);
  error = "not a PNG or JPEG file";
  return false;
}

}  // namespace rada
