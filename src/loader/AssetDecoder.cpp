/*
 * Holds what decoding needs whichever library does it: the size check, the build's choice of
 * decoder and the tests of a file's first bytes.
 */
#include "loader/AssetDecoder.h"

#include <cstring>

#include "loader/ImageDecoder.h"

namespace rada {

std::string PictureSizeError(const char* format, uint64_t width, uint64_t height) {
  const std::string size = std::string("a ") + format + " of " + std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return size + " pixels is outside 1.." + std::to_string(kMaxPictureSide);
  }
  // Both sides are at most 16384 here, so the 64-bit product cannot overflow. 16384x1024 is
  // exactly 16777216 pixels and passes; 16384x1025 is refused although each side is in range.
  if (width * height > kMaxPicturePixels) {
    return size + " pixels is more than the " + std::to_string(kMaxPicturePixels) + " pixels a picture may have";
  }
  return "";
}

const AssetDecoder& AssetDecoder::Default() {
#ifdef RADA_ASSET_DECODER_STB
  return Stb();
#else
  return Native();
#endif
}

// Telling the formats apart needs no decoder, so both builds share it.
bool ImageDecoder::IsPng(std::span<const uint8_t> bytes) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

bool ImageDecoder::IsJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace rada
