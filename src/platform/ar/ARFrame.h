#pragma once
// One camera frame of an AR session: the camera pose at that moment and the planes detected so
// far, against which hit tests run.

#include <cstdint>
#include <vector>

#include "platform/ar/ARTypes.h"

namespace rada {

class ARFrame {
 public:
  int64_t index = 0;             // frames of the session so far
  Vec3 cameraPosition{0, 0, 0};  // metres
  Quat cameraRotation{1, 0, 0, 0};
  float verticalFieldOfView = 60;  // degrees
  // Detected planes as plane anchors; a plane passes through the anchor's position with the
  // anchor's up axis as its normal.
  std::vector<ARAnchor> planes;

  // Casts a ray from the camera through `screenPoint` (pixels, origin bottom left, of a
  // viewport of viewportWidth x viewportHeight pixels) and puts the surfaces hit into
  // `results`, nearest first, in place of what it held (a caller that tests every frame keeps
  // one vector, and no test allocates once it has room). Only existing planes are known to
  // the model, hit regardless of their extent.
  void HitTest(int viewportWidth, int viewportHeight, Vec2 screenPoint, int32_t types,
               std::vector<ARHitResult>& results) const;
  // The same into a new vector.
  std::vector<ARHitResult> HitTest(int viewportWidth, int viewportHeight, Vec2 screenPoint, int32_t types) const;
};

}  // namespace rada
