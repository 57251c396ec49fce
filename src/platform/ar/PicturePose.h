#pragma once
// Where a printed picture is, seen from the camera, from the homography a detector found: the
// camera's intrinsics and the picture's physical width turn pixels into metres. Plain maths, so
// the desktop detector and the phone page's feed the same code.

#include <array>
#include <optional>

#include "platform/scene/Math.h"

namespace rada {

// A pinhole camera in pixels of the frame the detector saw (x right, y down, pixel centres at
// whole numbers).
struct CameraIntrinsics {
  double fx = 1, fy = 1;  // focal lengths, pixels
  double cx = 0, cy = 0;  // principal point, pixels

  // Square pixels, the principal point in the middle, `verticalDegrees` (0 to 180, exclusive)
  // over the frame's height.
  static CameraIntrinsics FromVerticalFov(int width, int height, double verticalDegrees);
};

struct PictureSize {
  int pixelWidth = 0;  // of the picture the homography starts from
  int pixelHeight = 0;
  double physicalWidth = 0;  // metres
};

// Row-major 3x3: picture pixels (x right, y down) -> frame pixels.
using Homography = std::array<double, 9>;

// The picture's pose relative to the camera, in the scene's convention (camera looking along +z,
// y up, x right; metres): its centre, its right axis along the picture's width, its up axis
// toward its top edge, its forward axis away from the camera for a picture facing it. None for
// a homography that places no picture in front of the camera (degenerate, or behind it).
std::optional<Mat4> PoseFromHomography(const Homography& h, const CameraIntrinsics& camera, const PictureSize& picture);

// The inverse, for making views with known answers: the homography that a camera with these
// intrinsics sees a picture at `pose` (camera-relative, as above) with.
Homography HomographyFromPose(const Mat4& pose, const CameraIntrinsics& camera, const PictureSize& picture);

}  // namespace rada
