#pragma once
// Decodes the pictures a scene names (PNG or JPEG files) into RGBA8 pixels, row 0 at the top.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Assets.h"

namespace rada {

class ImageDecoder {
 public:
  // Picks the format by the file's first bytes. On failure returns false and says why in
  // `error` ("not a PNG or JPEG file", "corrupt PNG data: ..."); `out` is then unchanged.
  static bool Decode(const std::vector<uint8_t>& bytes, Sprite& out, std::string& error);

  static bool IsPng(const std::vector<uint8_t>& bytes);
  static bool IsJpeg(const std::vector<uint8_t>& bytes);
};

}  // namespace rada
