#include "platform/ar/PicturePose.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace rada {

namespace {

using DVec3 = glm::dvec3;
using DMat3 = glm::dmat3;

// glm is column-major: m[c][r].
DMat3 FromRowMajor(const Homography& h) {
  DMat3 m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[c][r] = h[static_cast<size_t>(r * 3 + c)];
  }
  return m;
}

Homography ToRowMajor(const DMat3& m) {
  Homography h{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) h[static_cast<size_t>(r * 3 + c)] = m[c][r];
  }
  return h;
}

DMat3 CameraMatrix(const CameraIntrinsics& k) {
  DMat3 m(0.0);
  m[0][0] = k.fx;
  m[1][1] = k.fy;
  m[2][0] = k.cx;
  m[2][1] = k.cy;
  m[2][2] = 1;
  return m;
}

// Picture metres on its plane (x right, y down from its centre) -> picture pixels.
DMat3 PlaneToPixels(const PictureSize& p) {
  const double perMetre = p.pixelWidth / p.physicalWidth;
  DMat3 m(0.0);
  m[0][0] = perMetre;
  m[1][1] = perMetre;
  m[2][0] = 0.5 * p.pixelWidth;
  m[2][1] = 0.5 * p.pixelHeight;
  m[2][2] = 1;
  return m;
}

// The frame's y runs down, the scene's up: the same flip turns one into the other.
constexpr DMat3 kFlipY(1, 0, 0, 0, -1, 0, 0, 0, 1);

}  // namespace

CameraIntrinsics CameraIntrinsics::FromVerticalFov(int width, int height, double verticalDegrees) {
  CameraIntrinsics k;
  k.fy = 0.5 * height / std::tan(0.5 * verticalDegrees * 3.14159265358979323846 / 180.0);
  k.fx = k.fy;
  k.cx = 0.5 * width - 0.5;
  k.cy = 0.5 * height - 0.5;
  return k;
}

std::optional<Mat4> PoseFromHomography(const Homography& h, const CameraIntrinsics& camera,
                                       const PictureSize& picture) {
  if (picture.pixelWidth <= 0 || picture.pixelHeight <= 0 || !(picture.physicalWidth > 0)) return std::nullopt;
  // K^-1 H M = s [r1 r2 t], with M from plane metres to picture pixels.
  const DMat3 a = glm::inverse(CameraMatrix(camera)) * FromRowMajor(h) * PlaneToPixels(picture);
  DVec3 a1 = a[0], a2 = a[1], a3 = a[2];
  const double n1 = glm::length(a1), n2 = glm::length(a2);
  if (!(n1 > 1e-12) || !(n2 > 1e-12) || !std::isfinite(n1 * n2)) return std::nullopt;
  double scale = 1 / std::sqrt(n1 * n2);
  if (a3.z < 0) scale = -scale;  // the picture lies in front of the camera
  a1 *= scale, a2 *= scale, a3 *= scale;
  if (!(a3.z > 0)) return std::nullopt;
  // The nearest rotation to [a1 a2 a1xa2]: the two axes turned symmetrically about their
  // bisector until they stand at right angles.
  const DVec3 u = glm::normalize(a1), v = glm::normalize(a2);
  const DVec3 normal = glm::cross(u, v);
  if (!(glm::length(normal) > 1e-9)) return std::nullopt;
  const DVec3 n = glm::normalize(normal);
  const DVec3 p = glm::normalize(u + v);
  const DVec3 q = glm::normalize(glm::cross(n, p));
  const DVec3 r1 = (p - q) / std::sqrt(2.0), r2 = (p + q) / std::sqrt(2.0);
  const DMat3 rotationCv(r1, r2, n);
  // Into the scene's frame: both the camera's y and the picture's y flip.
  const DMat3 rotation = kFlipY * rotationCv * kFlipY;
  const DVec3 t = kFlipY * a3;
  Mat4 pose(1.0f);
  for (int c = 0; c < 3; ++c) pose[c] = Vec4(Vec3(rotation[c]), 0.0f);
  pose[3] = Vec4(Vec3(t), 1.0f);
  return pose;
}

Homography HomographyFromPose(const Mat4& pose, const CameraIntrinsics& camera, const PictureSize& picture) {
  const glm::dmat4 m(pose);
  const DMat3 rotation = kFlipY * DMat3(m) * kFlipY;
  const DVec3 t = kFlipY * DVec3(m[3]);
  const DMat3 rt(rotation[0], rotation[1], t);
  return ToRowMajor(CameraMatrix(camera) * rt * glm::inverse(PlaneToPixels(picture)));
}

}  // namespace rada
