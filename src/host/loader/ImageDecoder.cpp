#include "host/loader/ImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace rada {

namespace {

// Pictures larger than this on a side are refused: a phone texture is far smaller, and a
// forged header must not make us allocate gigabytes. Pixels.
constexpr int kMaxSide = 16384;
// Nor more pixels than a few phone screens' worth (a 2400 x 1080 screen is 2.6 million): the
// header is checked before the pixels are allocated, so a tiny file claiming a huge picture
// costs nothing. 4096 x 4096, 64 MiB of RGBA.
constexpr uint64_t kMaxPixels = 4096ull * 4096ull;

// Why a picture of this size is refused, or empty when it is not.
std::string SizeError(const char* format, uint64_t width, uint64_t height) {
  const std::string size = std::string("a ") + format + " of " + std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    return size + " pixels is outside 1.." + std::to_string(kMaxSide);
  }
  if (width * height > kMaxPixels) {
    return size + " pixels is more than the " + std::to_string(kMaxPixels) + " pixels a picture may have";
  }
  return "";
}

bool DecodePng(const std::vector<uint8_t>& bytes, Sprite& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    error = std::string("corrupt PNG data: ") + image.message;
    return false;
  }
  if (std::string refused = SizeError("PNG", image.width, image.height); !refused.empty()) {
    png_image_free(&image);
    error = std::move(refused);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    error = std::string("corrupt PNG data: ") + image.message;
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels = std::move(pixels);
  return true;
}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, Sprite& out, std::string& error) {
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
    error = std::string("corrupt JPEG data: ") + tjGetErrorStr2(tj);
    tjDestroy(tj);
    return false;
  }
  if (std::string refused =
          SizeError("JPEG", static_cast<uint64_t>(std::max(width, 0)), static_cast<uint64_t>(std::max(height, 0)));
      !refused.empty()) {
    error = std::move(refused);
    tjDestroy(tj);
    return false;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (tjDecompress2(tj, bytes.data(), size, pixels.data(), width, 0, height, TJPF_RGBA, 0) != 0) {
    error = std::string("corrupt JPEG data: ") + tjGetErrorStr2(tj);
    tjDestroy(tj);
    return false;
  }
  tjDestroy(tj);
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  return true;
}

}  // namespace

bool ImageDecoder::IsPng(const std::vector<uint8_t>& bytes) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

bool ImageDecoder::IsJpeg(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Sprite& out, std::string& error) {
  if (IsPng(bytes)) return DecodePng(bytes, out, error);
  if (IsJpeg(bytes)) return DecodeJpeg(bytes, out, error);
  error = "not a PNG or JPEG file";
  return false;
}

}  // namespace rada
