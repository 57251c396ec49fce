// The report's JPEG encoders, turbojpeg's and the WebAssembly build's stb_image_write one: what
// they write is read back by libjpeg-turbo at the picture's size and close to its colours.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/report/JpegEncoder.h"

namespace rada {
namespace {

struct Encoder {
  const char* name;
  std::string (*encode)(const uint8_t* rgb, int width, int height, int quality, std::string& error);
};
const Encoder kEncoders[] = {{"turbojpeg", EncodeJpeg}, {"stb", EncodeJpegStb}};

// A smooth picture with a sharp edge, as a photo's thumbnail is: RGB8.
std::vector<uint8_t> Picture(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(40 + 150 * x / w);
      p[1] = static_cast<uint8_t>(y < h / 2 ? 200 : 60);
      p[2] = static_cast<uint8_t>(90 + 100 * y / h);
    }
  }
  return px;
}

TEST(JpegEncoder, WhatEitherWritesReadsBackAtItsSizeAndColours) {
  struct Size {
    int width, height;
  };
  for (const Encoder& encoder : kEncoders) {
    for (const Size size : {Size{320, 240}, Size{1, 1}, Size{17, 333}}) {
      SCOPED_TRACE(std::string(encoder.name) + " " + std::to_string(size.width) + " x " + std::to_string(size.height));
      const std::vector<uint8_t> rgb = Picture(size.width, size.height);
      std::string error;
      const std::string jpeg = encoder.encode(rgb.data(), size.width, size.height, 90, error);
      ASSERT_FALSE(jpeg.empty()) << error;
      tjhandle tj = tjInitDecompress();
      int w = 0, h = 0, subsampling = 0, colours = 0;
      auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
      ASSERT_EQ(tjDecompressHeader3(tj, bytes, jpeg.size(), &w, &h, &subsampling, &colours), 0) << tjGetErrorStr2(tj);
      EXPECT_EQ(w, size.width);
      EXPECT_EQ(h, size.height);
      std::vector<uint8_t> back(rgb.size());
      ASSERT_EQ(tjDecompress2(tj, bytes, jpeg.size(), back.data(), w, 0, h, TJPF_RGB, 0), 0) << tjGetErrorStr2(tj);
      tjDestroy(tj);
      double errorSum = 0;
      for (size_t i = 0; i < rgb.size(); ++i) errorSum += std::abs(int(rgb[i]) - int(back[i]));
      // Quality 90: a few levels of 255 on average, edges and chroma subsampling included.
      EXPECT_LT(errorSum / static_cast<double>(rgb.size()), 6.0);
    }
  }
}

TEST(JpegEncoder, AnEmptyPictureIsRefusedWithAReason) {
  const uint8_t px[3] = {1, 2, 3};
  for (const Encoder& encoder : kEncoders) {
    SCOPED_TRACE(encoder.name);
    for (const auto& [w, h] : {std::pair{0, 4}, std::pair{4, -1}}) {
      std::string error;
      EXPECT_EQ(encoder.encode(px, w, h, 90, error), "");
      EXPECT_NE(error.find("the JPEG encoder failed"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace rada
