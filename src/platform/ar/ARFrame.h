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

  // What hit tests of existing planes work out alike for every point of one viewport: the
  // ray's scale and each plane's unit normal and distance along it from the camera. Valid
  // while the frame's pose and planes stay as they are.
  struct PlaneRays {
    bool viewport = false;  // false: the viewport has no pixels, nothing is hit
    float tanHalf = 0;
    float aspect = 0;
    float width = 0;   // pixels
    float height = 0;  // pixels
    struct Plane {
      Vec3 normal;
      float reach;  // metres, along the normal
    };
    std::vector<Plane> planes;
  };
  void PreparePlaneRays(int viewportWidth, int viewportHeight, PlaneRays& rays) const;
  // The first result a hit test of existing planes through `screenPoint` gives whose distance
  // lies strictly between `nearest` and `farthest` metres: the plane's index in `planes`, or
  // -1 when there is none. For many points in one frame without building the results.
  int NearestPlaneHitWithin(const PlaneRays& rays, Vec2 screenPoint, float nearest, float farthest) const;
};

}  // namespace rada
