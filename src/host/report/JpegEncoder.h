#pragma once
// The JPEG encoder of the report's pictures: turbojpeg on the desktop, stb_image_write in the
// WebAssembly build (JpegEncoderStb.cpp); the build compiles one of the two.

#include <cstdint>
#include <string>

namespace rada {

// Encodes width x height RGB8 pixels (row 0 at the top, no padding) as a JPEG file's bytes at
// `quality` (clamped to 1..100), 4:2:0. Empty with the reason in `error` when it cannot.
std::string EncodeJpeg(const uint8_t* rgb, int width, int height, int quality, std::string& error);
// The same with stb_image_write, whichever this build encodes with (EncodeJpeg uses it in the
// WebAssembly build).
std::string EncodeJpegStb(const uint8_t* rgb, int width, int height, int quality, std::string& error);

}  // namespace rada
