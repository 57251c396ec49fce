#include "render/QuadPainter.h"

#include <algorithm>
#include <cmath>

namespace rada {

namespace {

inline uint32_t Pack(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
         (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(b, 0, 255));
}

// Over-blends an unpremultiplied RGBA colour onto an opaque ARGB32 pixel.
inline uint32_t Blend(uint32_t dst, const uint8_t* rgba) {
  const uint32_t a = rgba[3];
  if (a == 255) return Pack(rgba[0], rgba[1], rgba[2]);
  if (a == 0) return dst;
  const uint32_t ia = 255 - a;
  const uint32_t r = (rgba[0] * a + ((dst >> 16) & 0xFF) * ia) / 255;
  const uint32_t g = (rgba[1] * a + ((dst >> 8) & 0xFF) * ia) / 255;
  const uint32_t b = (rgba[2] * a + (dst & 0xFF) * ia) / 255;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The same for a packed texel (alpha in the top byte).
inline uint32_t BlendPacked(uint32_t dst, uint32_t texel) {
  const uint8_t rgba[4] = {static_cast<uint8_t>(texel >> 16), static_cast<uint8_t>(texel >> 8),
                           static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 24)};
  return Blend(dst, rgba);
}

}  // namespace

void QuadPainter::Paint(uint32_t* pixels, int stride, int width, int height, const QuadCmd& q, const Sprite* sprite) {
  const float* h = q.toTexture;
  const uint8_t solid[4] = {static_cast<uint8_t>(std::clamp(q.colour.r, 0.0f, 1.0f) * 255),
                            static_cast<uint8_t>(std::clamp(q.colour.g, 0.0f, 1.0f) * 255),
                            static_cast<uint8_t>(std::clamp(q.colour.b, 0.0f, 1.0f) * 255),
                            static_cast<uint8_t>(std::clamp(q.colour.a, 0.0f, 1.0f) * 255)};
  const int sw = sprite != nullptr ? sprite->width : 1;
  const int sh = sprite != nullptr ? sprite->height : 1;
  if (sprite != nullptr) {
    // The picture as packed pixels (alpha in the top byte, colours not multiplied by it).
    const size_t n = static_cast<size_t>(sw) * static_cast<size_t>(sh);
    if (sw <= 0 || sh <= 0 || sprite->pixels.size() < n * 4) return;
    texels_.resize(n);
    const uint8_t* src = sprite->pixels.data();
    for (size_t i = 0; i < n; ++i) {
      texels_[i] = (static_cast<uint32_t>(src[i * 4 + 3]) << 24) | (static_cast<uint32_t>(src[i * 4]) << 16) |
                   (static_cast<uint32_t>(src[i * 4 + 1]) << 8) | src[i * 4 + 2];
    }
  }
  const int y0 = std::clamp(q.rowFrom, 0, height), y1 = std::clamp(q.rowTo, 0, height);
  for (int py = y0; py < y1; ++py) {
    // Along a row U, V and W are linear in the pixel's x (its centre at px + 0.5); each bound
    // (0 < W < maxW, 0 <= U < W, 0 <= V < W) is then a half-line of x: the row's span is their
    // intersection, and only its pixels are visited.
    const float y = static_cast<float>(py) + 0.5f;
    const float u0 = h[0] * 0.5f + h[1] * y + h[2], ux = h[0];
    const float v0 = h[3] * 0.5f + h[4] * y + h[5], vx = h[3];
    const float w0 = h[6] * 0.5f + h[7] * y + h[8], wx = h[6];
    // Keeps px where f0 + f1 px > 0.
    float lo = 0, hi = static_cast<float>(width);
    auto keep = [&](float f0, float f1) {
      if (f1 == 0) {
        if (!(f0 > 0)) hi = -1;
        return;
      }
      const float root = -f0 / f1;
      if (f1 > 0) {
        lo = std::max(lo, root);
      } else {
        hi = std::min(hi, root);
      }
    };
    keep(w0, wx);            // in front
    keep(q.maxW - w0, -wx);  // past the near bound
    keep(u0, ux);            // u >= 0
    keep(w0 - u0, wx - ux);  // u < 1
    keep(v0, vx);            // v >= 0
    keep(w0 - v0, wx - vx);  // v < 1
    const int x0 = std::max(0, static_cast<int>(std::ceil(lo)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(hi)));
    if (x0 >= x1) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(py) * stride);
    if (sprite == nullptr) {
      for (int px = x0; px < x1; ++px) row[px] = Blend(row[px], solid);
      continue;
    }
    // Exact texture coordinates every kSpan pixels, straight steps between: the error is far
    // below a texel at any distance the camera sees a picture from.
    constexpr int kSpan = 16;
    auto uvAt = [&](float fx, float& u, float& v) {
      const float inv = 1.0f / (w0 + wx * fx);
      u = (u0 + ux * fx) * inv * static_cast<float>(sw);
      v = (v0 + vx * fx) * inv * static_cast<float>(sh);
    };
    float u, v;
    uvAt(static_cast<float>(x0) + 0.5f, u, v);
    for (int px = x0; px < x1;) {
      const int end = std::min(x1, px + kSpan);
      float u1, v1;
      uvAt(static_cast<float>(end) + 0.5f, u1, v1);
      const float du = (u1 - u) / static_cast<float>(end - px), dv = (v1 - v) / static_cast<float>(end - px);
      for (; px < end; ++px, u += du, v += dv) {
        const int sx = std::clamp(static_cast<int>(u), 0, sw - 1);
        const int sy = std::clamp(static_cast<int>(v), 0, sh - 1);
        const uint32_t texel = texels_[static_cast<size_t>(sy) * static_cast<size_t>(sw) + static_cast<size_t>(sx)];
        row[px] = texel >= 0xFF000000u ? texel : BlendPacked(row[px], texel);
      }
      u = u1, v = v1;
    }
  }
}

}  // namespace rada
