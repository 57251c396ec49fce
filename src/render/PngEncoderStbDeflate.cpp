#include "render/PngEncoderStbDeflate.h"

#include <cstdlib>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

// stb's own code, kept to this file; PngEncoderStb.cpp includes it once more with its deflate
// replaced by DeflatePngRows.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#pragma clang diagnostic ignored "-Wunused-function"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#if defined(__EMSCRIPTEN__)
// clang-format off
// Deflates size bytes at data with node's zlib (level 1: a full-screen frame in milliseconds,
// where stb's compressor in WebAssembly takes a good part of a second) into out when they fit in
// capacity; the stream's length, or -1 outside node or when it does not fit.
EM_JS(int, rada_node_deflate, (const unsigned char* data, int size, unsigned char* out, int capacity), {
  if (typeof process === "undefined" || !process.versions || !process.versions.node) return -1;
  let packed;
  try {
    packed = require("zlib").deflateSync(HEAPU8.subarray(data, data + size), {level: 1});
  } catch (e) {
    return -1;
  }
  if (packed.length > capacity) return -1;
  HEAPU8.set(packed, out);
  return packed.length;
});
// clang-format on
#endif

namespace rada {

unsigned char* DeflateWithStb(unsigned char* data, int size, int* outSize, int quality) {
  return stbi_zlib_compress(data, size, outSize, quality);
}

unsigned char* DeflatePngRows(unsigned char* data, int size, int* outSize, int quality) {
#if defined(__EMSCRIPTEN__)
  // Room for rows that do not compress: stored blocks add 5 bytes to each 64 KiB.
  const int capacity = size + size / 64 + 64;
  if (size >= 0 && capacity > size) {
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity)));
    if (out == nullptr) return nullptr;
    const int n = rada_node_deflate(data, size, out, capacity);
    if (n >= 0) {
      *outSize = n;
      return out;
    }
    std::free(out);
  }
#endif
  return DeflateWithStb(data, size, outSize, quality);
}

}  // namespace rada
