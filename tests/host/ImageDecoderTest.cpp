/*
 * Checks that the image decoder refuses a picture by the size its header claims and still decodes
 * the genuine files. The helpers patch the width and height inside real PNG and JPEG files, and
 * the test compares the exact error and confirms that no pixels were produced.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/loader/ImageDecoder.h"

namespace rada {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(std::string(RADA_TEST_DATA) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the low count bytes of value, highest first: 20000 (0x4E20) with count 2 becomes 4E 20.
// The bytes must already exist.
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
  // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12. A stale one
  // could get the file refused for the wrong reason.
  PutBigEndian(png, 29, Crc32(png.data() + 12, 17), 4);
  return png;
}

std::vector<uint8_t> JpegClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> jpeg = ReadBytes("ar/init.jpg");
  // Starts after the two-byte start marker; the bound keeps the last write, at i + 8, inside the
  // file.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;  // start of frame: height, then width
    PutBigEndian(jpeg, i + 5, height, 2);
    PutBigEndian(jpeg, i + 7, width, 2);
    break;
  }
  return jpeg;
}

TEST(ImageDecoderTest, HeaderClaimingHugePictureIsRefusedBeforeAllocating) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string error;
  };
  // 16384 is allowed for a side, but 16384 * 16384 is 16 times the pixel limit. 20000x1 has few
  // pixels but too long a side.
  const Case cases[] = {
      {PngClaiming(16384, 16384), "a PNG of 16384x16384 pixels is more than the 16777216 pixels a picture may have"},
      {JpegClaiming(16384, 16384), "a JPEG of 16384x16384 pixels is more than the 16777216 pixels a picture may have"},
      {PngClaiming(20000, 1), "a PNG of 20000x1 pixels is outside 1..16384"},
  };
  for (const Case& c : cases) {
    Sprite out;
    std::string error;
    EXPECT_FALSE(ImageDecoder::Decode(c.bytes, out, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(out.pixels.empty());
  }
  // The pictures as they are still decode.
  for (const std::string file : {"scene-doc/pictures/kirik.png", "ar/init.jpg"}) {
    Sprite out;
    std::string error;
    EXPECT_TRUE(ImageDecoder::Decode(ReadBytes(file), out, error)) << file << ": " << error;
    // Four bytes per pixel.
    EXPECT_EQ(out.pixels.size(), static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  }
}

}  // namespace
}  // namespace rada
