#pragma once
// Small JPEG pictures for the report: a photo or the tour's map scaled down, so that a page
// that embeds them stays small.

#include <cstdint>
#include <string>

namespace rada {

// Scales RGBA8 pixels (row 0 at the top, no padding) down by an area average to fit in
// maxWidth x maxHeight (never up), lays them on white and encodes them as JPEG (quality 0..100).
// The JPEG file's bytes, or empty with the reason in `error`.
std::string JpegThumbnail(const uint8_t* rgba, int width, int height, int maxWidth, int maxHeight, int quality,
                          std::string& error);

}  // namespace rada
