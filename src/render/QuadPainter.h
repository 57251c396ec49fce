#pragma once
// Paints a draw list's Quad, a flat picture in the world seen in perspective, straight into an
// opaque ARGB32 frame buffer, every pixel's picture point exact to well under a texel.

#include <cstdint>
#include <vector>

#include "platform/scene/Assets.h"
#include "render/draw/DrawList.h"

namespace rada {

class QuadPainter {
 public:
  // sprite: the quad's picture, null for a quad filled with its colour.
  void Paint(uint32_t* pixels, int stride, int width, int height, const QuadCmd& q, const Sprite* sprite);

 private:
  std::vector<uint32_t> texels_;  // the picture being drawn, packed; kept between quads
};

}  // namespace rada
