/*
 * Shrinks an RGBA picture in one pass over the output. It first settles an output size that keeps
 * the proportions, then maps each output pixel back to a block of source pixels, averages that
 * block into a packed RGB buffer and hands the buffer to EncodeJpeg, whose result and error text
 * go straight back to the caller.
 */
#include "host/report/Thumbnail.h"

#include <algorithm>
#include <vector>

#include "host/report/JpegEncoder.h"

namespace rada {

std::string JpegThumbnail(const uint8_t* rgba, int width, int height, int maxWidth, int maxHeight, int quality,
                          std::string& error) {
  if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) {
    error = "no picture to make a thumbnail of";
    return {};
  }
  const double scale = std::min({1.0, static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height});
  // The cast rounds down, so a very flat picture could lose a side: 4000 x 2 into 320 x 320 scales
  // by 0.08, and a height of 0.16 becomes 1 here instead of 0.
  const int w = std::max(1, static_cast<int>(width * scale));
  const int h = std::max(1, static_cast<int>(height * scale));
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    // Neighbouring blocks share their bounds, so no source row is skipped or counted twice: 5 rows
    // into 2 give rows 0-1 and 2-4. The product is taken in 64 bits because y * height can outgrow
    // an int.
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * height / h);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * height / h));
    for (int x = 0; x < w; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * width / w);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * width / w));
      // Averaged over the source block, each pixel first laid on white by its alpha.
      uint64_t sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = rgba + (static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
        for (int sx = x0; sx < x1; ++sx, p += 4) {
          for (int c = 0; c < 3; ++c) sum[c] += (p[c] * p[3] + 255u * (255u - p[3])) / 255u;
        }
      }
      const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
      uint8_t* o = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
  return EncodeJpeg(rgb.data(), w, h, quality, error);
}

}  // namespace rada
