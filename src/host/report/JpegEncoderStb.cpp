// The report's JPEG encoder without turbojpeg (WebAssembly): stb_image_write. EncodeJpegStb is
// built everywhere (the desktop's tests read its files back); EncodeJpeg only where
// RADA_STB_ENCODERS says this build encodes with it.
#include <algorithm>

#include "host/report/JpegEncoder.h"

// stb's own code, kept to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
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
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string EncodeJpegStb(const uint8_t* rgb, int width, int height, int quality, std::string& error) {
  std::string out;
  if (width <= 0 || height <= 0 ||
      stbi_write_jpg_to_func(Append, &out, width, height, 3, rgb, std::clamp(quality, 1, 100)) == 0) {
    error = "the JPEG encoder failed";
    out.clear();
  }
  return out;
}

#ifdef RADA_STB_ENCODERS
std::string EncodeJpeg(const uint8_t* rgb, int width, int height, int quality, std::string& error) {
  return EncodeJpegStb(rgb, width, height, quality, error);
}
#endif

}  // namespace rada
