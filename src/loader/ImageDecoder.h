#pragma once
// Decodes the pictures a scene names (PNG or JPEG files) into RGBA8 pixels, row 0 at the top,
// with libpng and libjpeg-turbo: the native build's picture half of AssetDecoder.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/Assets.h"

namespace rada {

class ImageDecoder {
 public:
  // Picks the format by the file's first bytes. On failure returns false and says why in
  // `error`: "not a PNG or JPEG file", "corrupt PNG data: ...", "corrupt JPEG data: ..." (the
  // bytes are damaged), "unsupported JPEG: ..." (valid, but of a kind libjpeg-turbo does not
  // decode: 12-bit or lossless), or the size refusal; `out` is then unchanged.
  //
  // 16-bit PNG samples are scaled to 8 bits as they are, without gamma conversion (as for 8-bit
  // files). JPEG warnings that libjpeg recovers from are not errors; a file cut short is.
  // CMYK and YCCK JPEGs are converted to RGB as Adobe writes them (inverted ink values).
  static bool Decode(std::span<const uint8_t> bytes, Sprite& out, std::string& error);

  // By the first bytes alone; both builds have these (AssetDecoder.cpp).
  static bool IsPng(std::span<const uint8_t> bytes);
  static bool IsJpeg(std::span<const uint8_t> bytes);
};

}  // namespace rada
