#pragma once
// A PNG encoder made for full-screen frames: the picture is cut in horizontal strips that are
// filtered and deflated in parallel, and joined into one zlib stream.
//
// Each strip gets the row filter that suits it (none, sub or up, chosen on a sample of its rows),
// is compressed by ISA-L's igzip into byte-aligned, non-final deflate blocks, and carries its own
// Adler-32; the strips' checksums are combined into the stream's. A picture whose every pixel is
// opaque is written as RGB, which is smaller and faster to compress.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rada {

// Whether a picture of this size can be encoded; otherwise says why in `error`. The strip
// encoder's deflate calls take at most 4 GiB each, so pictures stay well inside 2 GiB of rows.
inline bool PngEncodableSize(int width, int height, std::string& error) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0) {
    error = "cannot encode a picture of " + size;
    return false;
  }
  const uint64_t rowBytes = 1 + static_cast<uint64_t>(width) * 4;
  if (rowBytes * static_cast<uint64_t>(height) > (uint64_t{1} << 31)) {
    error = "cannot encode a picture of " + size + ": larger than 2 GiB";
    return false;
  }
  return true;
}

class PngEncoder {
 public:
  // threads: strips compressed at once, 1 or more; 0 takes the machine's cores (at most 8).
  // level: igzip's compression level, 0 (fastest) to 3.
  explicit PngEncoder(int threads = 0, int level = 1);
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;
  ~PngEncoder();

  // How the four bytes of a source pixel are ordered. kBgraOpaque: blue, green, red, alpha with
  // every alpha 255, as the renderer's frame buffer holds an opaque frame (Cairo's ARGB32 on a
  // little-endian machine), so the encoder reads the buffer's rows without a conversion first.
  enum class PixelOrder { kRgba, kBgraOpaque };

  // Encodes width x height pixels (4 bytes each, row 0 at the top, no padding) as a PNG file's
  // bytes in out. False with a reason in error when the size is not positive or too large for
  // PNG, or a kBgraOpaque picture has a pixel that is not opaque.
  bool Encode(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
              PixelOrder order = PixelOrder::kRgba);

  int threads() const { return threads_; }

 private:
  struct Strip;

  int threads_;
  int level_;
  std::vector<std::unique_ptr<Strip>> strips_;  // kept between frames: their buffers are reused
};

// The encoder of the build without ISA-L (WebAssembly), stb_image_write on the calling thread:
// the same pixels, order, results and errors as PngEncoder::Encode, other bytes. PngEncoder
// encodes with it in that build.
bool EncodePngStb(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
                  PngEncoder::PixelOrder order = PngEncoder::PixelOrder::kRgba);

}  // namespace rada
