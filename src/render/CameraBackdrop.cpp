#include "render/CameraBackdrop.h"

#include <algorithm>

namespace rada {

namespace {

inline uint32_t Pack(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
         (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(b, 0, 255));
}

}  // namespace

CameraBackdrop::CameraBackdrop() : grain_(kNoiseTile), sky_(kSkySteps) {
  // A fixed grain: the same on every frame, as a still camera's noise floor looks. Each value
  // is 0..12 on every channel, added to a colour table kept 6 below its colours, so the sum
  // never carries from one channel into the next.
  uint32_t s = 0x9E3779B9u;
  for (uint32_t& n : grain_) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    n = (s % 13) * 0x010101u;
  }
  for (int i = 0; i < kSkySteps; ++i) {
    const float up = (static_cast<float>(i) + 0.5f) / kSkyScale - kSkyLow;
    int r, g, b;
    if (up >= 0) {
      // Sky: pale at the horizon, deeper blue above.
      const float t = std::min(up, 1.2f);
      r = static_cast<int>(205 - 110 * t), g = static_cast<int>(222 - 70 * t), b = 242 - static_cast<int>(10 * t);
    } else {
      // Ground: grass, darker toward the feet.
      const float t = std::min(-up, 1.5f);
      r = static_cast<int>(118 - 40 * t), g = static_cast<int>(150 - 45 * t), b = static_cast<int>(84 - 30 * t);
    }
    sky_[static_cast<size_t>(i)] =
        Pack(std::clamp(r, 6, 243) - 6, std::clamp(g, 6, 243) - 6, std::clamp(b, 6, 243) - 6);
  }
}

int CameraBackdrop::SkyIndex(float up) {
  const float i = (up + kSkyLow) * kSkyScale;
  if (!(i > 0)) return 0;
  return std::min(static_cast<int>(i), kSkySteps - 1);
}

void CameraBackdrop::Paint(uint32_t* pixels, int stride, int width, int height, const BackdropCmd& c) const {
  // The world height of a pixel's ray is linear on the screen: above zero it sees sky. A row
  // whose rays all fall in one step of the colour table is one colour plus grain.
  const float dx = c.upX;
  for (int py = 0; py < height; ++py) {
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(py) * stride);
    const float up0 = c.up0 + 0.5f * c.upX + c.upY * (static_cast<float>(py) + 0.5f);
    const uint32_t* grain =
        grain_.data() + (static_cast<size_t>(py) * 7919) % (kNoiseTile - static_cast<size_t>(width));
    const int first = SkyIndex(up0), last = SkyIndex(up0 + dx * static_cast<float>(width - 1));
    if (first == last) {
      const uint32_t colour = sky_[static_cast<size_t>(first)];
      for (int px = 0; px < width; ++px) row[px] = colour + grain[px];
      continue;
    }
    for (int px = 0; px < width; ++px) {
      row[px] = sky_[static_cast<size_t>(SkyIndex(up0 + dx * static_cast<float>(px)))] + grain[px];
    }
  }
}

}  // namespace rada
