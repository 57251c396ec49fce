#include <gtest/gtest.h>
#include <png.h>
#include <spng.h>
#include <turbojpeg.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t before it.
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loader/AssetDecoder.h"
#include "loader/ImageDecoder.h"

namespace rada {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(std::string(RADA_TEST_DATA) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The file with its header claiming another size; the pixel data stays as small as it was.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = ReadBytes("scene-doc/pictures/kirik.png");
  PutBigEndian(png, 16, width, 4);  // IHDR: width, height, then the chunk's CRC at 29
  PutBigEndian(png, 20, height, 4);
  PutBigEndian(png, 29, Crc32(png.data() + 12, 17), 4);
  return png;
}

std::vector<uint8_t> JpegClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> jpeg = ReadBytes("ar/init.jpg");
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;  // start of frame: height, then width
    PutBigEndian(jpeg, i + 5, height, 2);
    PutBigEndian(jpeg, i + 7, width, 2);
    break;
  }
  return jpeg;
}

// Both decoders pass the same cases: libpng and libjpeg-turbo, and stb_image.
class ImageDecoderTest : public ::testing::TestWithParam<const AssetDecoder*> {
 protected:
  bool Decode(std::span<const uint8_t> bytes, Sprite& out, std::string& error) const {
    return GetParam()->DecodePicture(bytes, out, error);
  }
  bool IsStb() const { return GetParam() == &AssetDecoder::Stb(); }
};

TEST_P(ImageDecoderTest, HeaderClaimingHugePictureIsRefusedBeforeAllocating) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string error;
  };
  const Case cases[] = {
      {PngClaiming(16384, 16384), "a PNG of 16384x16384 pixels is more than the 16777216 pixels a picture may have"},
      {JpegClaiming(16384, 16384), "a JPEG of 16384x16384 pixels is more than the 16777216 pixels a picture may have"},
      {PngClaiming(20000, 1), "a PNG of 20000x1 pixels is outside 1..16384"},
  };
  for (const Case& c : cases) {
    Sprite out;
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, out, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(out.pixels.empty());
  }
  // The pictures as they are still decode.
  for (const std::string file : {"scene-doc/pictures/kirik.png", "ar/init.jpg"}) {
    Sprite out;
    std::string error;
    EXPECT_TRUE(Decode(ReadBytes(file), out, error)) << file << ": " << error;
    EXPECT_EQ(out.pixels.size(), static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  }
}

// ---- 16-bit PNGs, cross-checked with libspng ----
//
// Made here as PngSuite names them (basi0g16: interlaced 16-bit grey, basi2c16: interlaced
// 16-bit RGB, basi4a16, basi6a16, bgai4a16 with alpha; none with gAMA), with a gradient whose
// high and low bytes differ, so a scrambled row or a gamma conversion shows.
struct Png16 {
  const char* name;
  int colour;  // PNG_COLOR_TYPE_*
  bool interlaced;
};

std::vector<uint8_t> WritePng16(const Png16& kind, int width, int height) {
  const int channels = kind.colour == PNG_COLOR_TYPE_GRAY         ? 1
                       : kind.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : kind.colour == PNG_COLOR_TYPE_RGB        ? 3
                                                                  : 4;
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16, kind.colour,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels * 2);
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height), row);
  std::vector<png_bytep> pointers;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint16_t v = static_cast<uint16_t>((x * 2039 + y * 977 + c * 15013) * 7 % 65536);
        rows[y][static_cast<size_t>((x * channels + c) * 2)] = static_cast<uint8_t>(v >> 8);
        rows[y][static_cast<size_t>((x * channels + c) * 2 + 1)] = static_cast<uint8_t>(v);
      }
    }
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> SpngRgba8(const std::vector<uint8_t>& file) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, file.data(), file.size());
  size_t size = 0;
  spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
  std::vector<uint8_t> out(size);
  EXPECT_EQ(spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, 0), 0);
  spng_ctx_free(ctx);
  return out;
}

TEST_P(ImageDecoderTest, SixteenBitPngsKeepTheirValuesAndRowOrder) {
  const Png16 kinds[] = {
      {"basi0g16", PNG_COLOR_TYPE_GRAY, true},       {"basi2c16", PNG_COLOR_TYPE_RGB, true},
      {"basi4a16", PNG_COLOR_TYPE_GRAY_ALPHA, true}, {"basi6a16", PNG_COLOR_TYPE_RGBA, true},
      {"bgai4a16", PNG_COLOR_TYPE_GRAY_ALPHA, true}, {"basn2c16", PNG_COLOR_TYPE_RGB, false},
  };
  for (const Png16& kind : kinds) {
    const std::vector<uint8_t> file = WritePng16(kind, 32, 29);
    Sprite out;
    std::string error;
    ASSERT_TRUE(Decode(file, out, error)) << kind.name << ": " << error;
    ASSERT_EQ(out.width, 32);
    ASSERT_EQ(out.height, 29);
    const std::vector<uint8_t> expected = SpngRgba8(file);
    ASSERT_EQ(out.pixels.size(), expected.size()) << kind.name;
    int worst = 0;
    double mean = 0;
    double expectedMean = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      worst = std::max(worst, std::abs(int(out.pixels[i]) - int(expected[i])));
      mean += out.pixels[i];
      expectedMean += expected[i];
    }
    // libspng and stb_image keep the high byte, libpng here rounds: one step apart at most.
    EXPECT_LE(worst, 1) << kind.name;
    EXPECT_NEAR(mean / expected.size(), expectedMean / expected.size(), 1.0) << kind.name;
  }
}

// ---- JPEG: what libjpeg decodes passes, what it cannot is unsupported, damage is corrupt ----

std::vector<uint8_t> CompressJpeg(int pixelFormat, const std::vector<uint8_t>& pixels, int width, int height) {
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, pixels.data(), width, 0, height, pixelFormat, &jpeg, &size, TJSAMP_444, 95, 0), 0)
      << tjGetErrorStr2(tj);
  std::vector<uint8_t> out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

// CMYK as Adobe writes it: inverted ink, with the Adobe marker libjpeg adds.
std::vector<uint8_t> AdobeCmykJpeg(const uint8_t ink[4], int width, int height) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &data, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, JCS_CMYK);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int x = 0; x < width; ++x) std::copy(ink, ink + 4, row.begin() + x * 4);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(data, data + size);
  free(data);
  return out;
}

size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t marker) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
  }
  ADD_FAILURE() << "no marker " << int(marker);
  return 0;
}

// The file with one byte of its start-of-frame segment changed.
std::vector<uint8_t> WithFrameByte(std::vector<uint8_t> jpeg, size_t offset, uint8_t value) {
  jpeg.at(FindMarker(jpeg, 0xC0) + offset) = value;
  return jpeg;
}

TEST_P(ImageDecoderTest, JpegsDecodeWhatLibjpegDecodesAndNameWhatItCannot) {
  constexpr int kSide = 16;
  // An ink colour of inverted CMYK (255 = no ink): C 255, M 128, Y 0, K 255 -> RGB 255, 128, 0.
  const uint8_t ink[4] = {255, 128, 0, 255};
  std::vector<uint8_t> cmykPixels;
  for (int i = 0; i < kSide * kSide; ++i) cmykPixels.insert(cmykPixels.end(), ink, ink + 4);
  const std::vector<uint8_t> plain = ReadBytes("ar/init.jpg");

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // empty: decodes
  };
  std::vector<Case> cases;
  cases.push_back({"CMYK", AdobeCmykJpeg(ink, kSide, kSide), ""});
  cases.push_back({"YCCK", CompressJpeg(TJPF_CMYK, cmykPixels, kSide, kSide), ""});
  {
    // Stray bytes before the end marker: libjpeg warns and decodes every pixel.
    std::vector<uint8_t> stray = plain;
    const size_t eoi = FindMarker(stray, 0xD9);
    stray.insert(stray.begin() + static_cast<long>(eoi), {0x12, 0x34, 0x56});
    cases.push_back({"stray bytes", stray, ""});
  }
  // The frame header of a 12-bit file, and of a lossless one (SOF3).
  cases.push_back({"12-bit", WithFrameByte(plain, 4, 12), "unsupported JPEG: Unsupported JPEG data precision 12"});
  cases.push_back(
      {"lossless", WithFrameByte(plain, 1, 0xC3), "unsupported JPEG: Unsupported JPEG process: SOF type 0xc3"});
  cases.push_back({"cut short", std::vector<uint8_t>(plain.begin(), plain.begin() + 1200),
                   "corrupt JPEG data: Premature end of JPEG file"});
  {
    // Cut inside the pixel data and closed with an end marker: libjpeg's own words begin with
    // "Corrupt JPEG data:", which is said once.
    std::vector<uint8_t> cut(plain.begin(), plain.begin() + 1200);
    cut.insert(cut.end(), {0xFF, 0xD9});
    // stb_image cannot tell: it decodes the lost rows blank.
    cases.push_back({"cut and closed", cut, IsStb() ? "" : "corrupt JPEG data: premature end of data segment"});
  }
  for (const Case& c : cases) {
    Sprite out;
    std::string error;
    const bool ok = Decode(c.bytes, out, error);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(ok, std::string(c.error).empty()) << c.what;
    const bool ink = std::string(c.what) == "CMYK" || std::string(c.what) == "YCCK";
    if (!ok || !ink) continue;
    // The ink pictures come out in light: orange.
    const uint8_t* p = &out.pixels[(static_cast<size_t>(kSide) * kSide / 2) * 4];
    EXPECT_NEAR(p[0], 255, 4) << c.what;
    EXPECT_NEAR(p[1], 128, 4) << c.what;
    EXPECT_NEAR(p[2], 0, 4) << c.what;
    EXPECT_EQ(p[3], 255) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Decoders, ImageDecoderTest, ::testing::Values(&AssetDecoder::Native(), &AssetDecoder::Stb()),
                         [](const auto& info) { return info.param == &AssetDecoder::Stb() ? "Stb" : "Native"; });

}  // namespace
}  // namespace rada

namespace rada {
namespace {

// The demo tour's own pictures and the test data's, bad ones included, through both decoders:
// the same verdict, the same PNG pixels, and JPEG pixels a rounding apart (each library has its
// own inverse DCT and chroma upsampling: on these files 0.02 levels apart on average, 3 at most).
TEST(ImageDecoderAgreement, BothDecodersGiveTheSamePicturesAndRefuseTheSameFiles) {
  int pictures = 0;
  for (const char* root : {RADA_TEST_SOURCE_DIR "/scenes", RADA_TEST_DATA}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".png" && ext != ".jpg") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      Sprite native, stb;
      std::string nativeError, stbError;
      const bool nativeOk = AssetDecoder::Native().DecodePicture(bytes, native, nativeError);
      const bool stbOk = AssetDecoder::Stb().DecodePicture(bytes, stb, stbError);
      ASSERT_EQ(stbOk, nativeOk) << entry.path() << ": " << nativeError << " / " << stbError;
      if (!nativeOk) {
        // The same class of fault, in each library's words.
        EXPECT_EQ(stbError.substr(0, stbError.find(':')), nativeError.substr(0, nativeError.find(':')))
            << entry.path() << ": " << nativeError << " / " << stbError;
        continue;
      }
      ++pictures;
      ASSERT_EQ(stb.width, native.width) << entry.path();
      ASSERT_EQ(stb.height, native.height) << entry.path();
      ASSERT_EQ(stb.pixels.size(), native.pixels.size()) << entry.path();
      if (ext == ".png") {
        EXPECT_TRUE(stb.pixels == native.pixels) << entry.path();
        continue;
      }
      double sum = 0;
      int worst = 0;
      for (size_t i = 0; i < native.pixels.size(); ++i) {
        const int d = std::abs(int(stb.pixels[i]) - int(native.pixels[i]));
        sum += d;
        worst = std::max(worst, d);
      }
      EXPECT_LE(sum / static_cast<double>(native.pixels.size()), 0.05) << entry.path();
      EXPECT_LE(worst, 4) << entry.path();
    }
  }
  EXPECT_GE(pictures, 20);
}

}  // namespace
}  // namespace rada
