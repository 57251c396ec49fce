/*
 * Encodes generated pictures to PNG through two encoders and checks that three separate decoders
 * give back exactly the pixels that went in. MakePicture supplies RGBA input whose alpha decides
 * whether the file should be RGB or RGBA, and kEncoders puts both encoders behind one call
 * signature. The Decode functions return RGBA bytes whatever channels the file holds, so their
 * results compare directly with the input. A decoder that fails returns an empty vector, which no
 * picture with pixels can equal. Refusals are checked by their exact error text.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <spng.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/PngEncoder.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace rada {
namespace {

// Flat, Noise and CameraLike have alpha 255 throughout and are expected as RGB files; the other
// two vary the alpha, so the file must keep a fourth channel.
enum class Kind { Flat, Noise, CameraLike, Translucent, HudOverTranslucent };

// The generator starts from the same seed on each call, so equal arguments give equal bytes and a
// failure repeats. Rows follow one another without padding, four bytes a pixel.
std::vector<uint8_t> MakePicture(Kind kind, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // Noise from -8 to 8, used by CameraLike alone but drawn for every kind; drawing it
      // elsewhere would change the random bytes of Noise and Translucent.
      const int n = static_cast<int>(rng() % 17) - 8;
      switch (kind) {
        case Kind::Flat:
          p[0] = 30, p[1] = 30, p[2] = 40, p[3] = 255;
          if (y > h / 2) p[0] = 240, p[1] = 240, p[2] = 240;
          break;
        case Kind::Noise:
          p[0] = static_cast<uint8_t>(rng()), p[1] = static_cast<uint8_t>(rng()), p[2] = static_cast<uint8_t>(rng());
          p[3] = 255;
          break;
        case Kind::CameraLike:
          // A gradient with the same noise on all three channels: at y 150 of 300, red is 100 + 50
          // + n and blue is 200 - 40 + n.
          p[0] = static_cast<uint8_t>(std::clamp(100 + y * 100 / h + n, 0, 255));
          p[1] = static_cast<uint8_t>(std::clamp(150 + x * 50 / w + n, 0, 255));
          p[2] = static_cast<uint8_t>(std::clamp(200 - y * 80 / h + n, 0, 255));
          p[3] = 255;
          break;
        case Kind::Translucent:
          // The casts wrap at 256, so column 256 of a picture 257 wide has red 0 again.
          p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x ^ y);
          p[3] = static_cast<uint8_t>(rng());
          break;
        case Kind::HudOverTranslucent:
          p[0] = p[1] = p[2] = 200;
          p[3] = (x + y) % 97 == 0 ? 128 : 255;  // a few see-through pixels keep the alpha channel
          break;
      }
    }
  }
  return px;
}

// On failure the result is empty and w and h keep their old values. The format must be set between
// the two libpng calls, because the buffer size and the final read both follow from it.
std::vector<uint8_t> DecodeLibpng(const std::vector<uint8_t>& file, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return out;
}

// The size comes from the header, so w and h are set even when decoding the pixels fails; only the
// empty vector tells of that failure.
std::vector<uint8_t> DecodeSpng(const std::vector<uint8_t>& file, int& w, int& h) {
  spng_ctx* ctx = spng_ctx_new(0);
  std::vector<uint8_t> out;
  spng_ihdr ihdr{};
  size_t size = 0;
  if (spng_set_png_buffer(ctx, file.data(), file.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    out.resize(size);
    // Checksums on: a wrong Adler-32 or CRC must fail the decode.
    if (spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, 0) != 0) out.clear();
    w = static_cast<int>(ihdr.width);
    h = static_cast<int>(ihdr.height);
  }
  spng_ctx_free(ctx);
  return out;
}

std::vector<uint8_t> DecodeStb(const std::vector<uint8_t>& file, int& w, int& h) {
  int channels = 0;
  // The last argument asks for four channels, so the buffer holds w * h * 4 bytes even for an RGB
  // file; channels receives the file's own count.
  unsigned char* data = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
  if (data == nullptr) return {};
  std::vector<uint8_t> out(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return out;
}

// Offset 25 is the 8-byte signature, the chunk's length and type (4 + 4), width and height (4 + 4)
// and the bit depth (1). A file too short for it gives 0xFF, which matches neither expected type.
uint8_t ColourType(const std::vector<uint8_t>& file) { return file.size() > 25 ? file[25] : 0xFF; }

// The desktop's strip encoder and the WebAssembly build's stb_image_write one: the same pixels
// in, the same pixels read back, the same errors.
struct Encoder {
  const char* name;
  bool (*encode)(int threads, const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
                 PngEncoder::PixelOrder order);
};
// The strips entry builds a new PngEncoder for each call, so reuse needs a test of its own; the
// stb entry ignores the thread count.
const Encoder kEncoders[] = {
    {"strips", [](int threads, const uint8_t* rgba, int w, int h, std::vector<uint8_t>& out, std::string& error,
                  PngEncoder::PixelOrder order) { return PngEncoder(threads).Encode(rgba, w, h, out, error, order); }},
    {"stb", [](int, const uint8_t* rgba, int w, int h, std::vector<uint8_t>& out, std::string& error,
               PngEncoder::PixelOrder order) { return EncodePngStb(rgba, w, h, out, error, order); }},
};

struct Case {
  const char* name;
  Kind kind;
  int width;
  int height;
  int threads;
  uint8_t colourType;  // 2 RGB, 6 RGBA
};

TEST(PngEncoder, EveryDecoderReadsBackTheSamePixels) {
  const Case cases[] = {
      {"one opaque pixel", Kind::Flat, 1, 1, 2, 2},
      {"one translucent pixel", Kind::Translucent, 1, 1, 2, 6},
      {"one pixel column", Kind::CameraLike, 1, 300, 3, 2},
      {"one pixel row", Kind::Noise, 777, 1, 2, 2},
      {"flat frame, one strip", Kind::Flat, 1080, 2340, 1, 2},
      {"flat frame, two strips", Kind::Flat, 1080, 2340, 2, 2},
      {"camera-like, odd width, three strips", Kind::CameraLike, 1081, 301, 3, 2},
      {"noise, odd width, eight strips", Kind::Noise, 333, 1027, 8, 2},
      {"translucent, odd width, two strips", Kind::Translucent, 257, 259, 2, 6},
      {"mostly opaque HUD keeps alpha", Kind::HudOverTranslucent, 540, 1170, 2, 6},
      {"fewer rows than strips", Kind::CameraLike, 64, 5, 8, 2},
  };
  for (const Encoder& encoder : kEncoders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(encoder.name) + ": " + c.name);
      const std::vector<uint8_t> pixels = MakePicture(c.kind, c.width, c.height);
      std::vector<uint8_t> file;
      std::string error;
      ASSERT_TRUE(
          encoder.encode(c.threads, pixels.data(), c.width, c.height, file, error, PngEncoder::PixelOrder::kRgba))
          << error;
      // An opaque picture written as RGBA would still decode to the same pixels, so only this
      // check notices the needless alpha channel.
      EXPECT_EQ(ColourType(file), c.colourType);
      int w = 0, h = 0;
      EXPECT_EQ(DecodeLibpng(file, w, h), pixels);
      // Equal bytes do not prove the shape: 1 x 300 and 300 x 1 both make 1200 bytes.
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
      EXPECT_EQ(DecodeSpng(file, w, h), pixels);
      EXPECT_EQ(DecodeStb(file, w, h), pixels);
    }
  }
}

TEST(PngEncoder, ReusedEncoderWritesEachPictureWhole) {
  // Buffers kept from a large picture must not leak into a smaller one.
  PngEncoder encoder(4);
  std::vector<uint8_t> file;
  std::string error;
  // The raw size goes from 10,108,800 bytes down to 28,000 and back up, with the output vector
  // reused too, so shrinking and growing are both covered.
  for (auto [w, h] : {std::pair{1080, 2340}, std::pair{100, 70}, std::pair{1080, 2340}}) {
    const std::vector<uint8_t> pixels = MakePicture(Kind::CameraLike, w, h);
    ASSERT_TRUE(encoder.Encode(pixels.data(), w, h, file, error)) << error;
    int dw = 0, dh = 0;
    EXPECT_EQ(DecodeSpng(file, dw, dh), pixels);
  }
}

TEST(PngEncoder, ReadsOpaqueBgraPixelsAsTheFrameBufferHoldsThem) {
  const int w = 1081, h = 301;
  const std::vector<uint8_t> rgba = MakePicture(Kind::CameraLike, w, h);
  for (const Encoder& encoder : kEncoders) {
    SCOPED_TRACE(encoder.name);
    std::vector<uint8_t> bgra = rgba;
    // Exchanging red and blue turns RGBA into BGRA; rgba itself stays as it was and serves as the
    // expected result.
    for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(encoder.encode(3, bgra.data(), w, h, file, error, PngEncoder::PixelOrder::kBgraOpaque)) << error;
    EXPECT_EQ(ColourType(file), 2);
    int dw = 0, dh = 0;
    EXPECT_EQ(DecodeSpng(file, dw, dh), rgba);
    EXPECT_EQ(DecodeLibpng(file, dw, dh), rgba);
    // A see-through pixel in the last strip: refused, not written with premultiplied colours.
    bgra[bgra.size() - 1] = 128;
    EXPECT_FALSE(encoder.encode(3, bgra.data(), w, h, file, error, PngEncoder::PixelOrder::kBgraOpaque));
    EXPECT_EQ(error, "the BGRA picture has pixels that are not opaque");
  }
}

TEST(PngEncoder, RefusesEmptyPictures) {
  for (const Encoder& encoder : kEncoders) {
    SCOPED_TRACE(encoder.name);
    // Filled beforehand, so the check for an empty vector shows that the failed call cleared it.
    std::vector<uint8_t> file{1, 2, 3};
    std::string error;
    const uint8_t px[4] = {0, 0, 0, 255};
    EXPECT_FALSE(encoder.encode(2, px, 0, 5, file, error, PngEncoder::PixelOrder::kRgba));
    EXPECT_EQ(error, "cannot encode a picture of 0 x 5 pixels");
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(encoder.encode(2, px, 3, -1, file, error, PngEncoder::PixelOrder::kRgba));
    EXPECT_EQ(error, "cannot encode a picture of 3 x -1 pixels");
  }
}

}  // namespace
}  // namespace rada
