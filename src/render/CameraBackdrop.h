#pragma once
// The simulated camera's picture behind everything: sky and ground as the camera's pose shows
// them, with a fixed sensor grain, painted straight into an ARGB32 frame buffer.

#include <cstdint>
#include <vector>

#include "render/draw/DrawList.h"

namespace rada {

class CameraBackdrop {
 public:
  CameraBackdrop();

  // Paints every pixel of the width x height buffer (rows of stride bytes).
  void Paint(uint32_t* pixels, int stride, int width, int height, const BackdropCmd& c) const;

 private:
  // The colour of the sky or ground by the world height of a ray of unit depth: kSkyScale
  // steps a unit from -kSkyLow up, so that the horizon (0) falls on a step's edge.
  static constexpr float kSkyLow = 2.0f;
  static constexpr float kSkyScale = 1024.0f;
  static constexpr int kSkySteps = 4096;
  static constexpr int kNoiseTile = 1 << 16;
  static int SkyIndex(float up);

  std::vector<uint32_t> grain_;  // sensor grain, one value a pixel of a repeating tile
  std::vector<uint32_t> sky_;    // colours by SkyIndex, 6 below on each channel
};

}  // namespace rada
