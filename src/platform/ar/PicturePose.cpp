#include "platform/ar/PicturePose.h"

#include <cmath>
#include <complex>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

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

struct Candidate {
  bool valid = false;
  DMat3 rotation{1.0};  // columns: the picture's x axis, y axis (down), normal; OpenCV's camera frame
  DVec3 t{0.0};         // metres
};

// The rotation nearest the two measured axes (each divided by `scale`), and the position.
Candidate MakeCandidate(DVec3 a1, DVec3 a2, DVec3 a3, double scale) {
  Candidate c;
  if (!(scale > 1e-12) || !std::isfinite(scale)) return c;
  const DVec3 u = glm::normalize(a1), v = glm::normalize(a2);
  const DVec3 normal = glm::cross(u, v);
  if (!(glm::length(normal) > 1e-9) || !std::isfinite(glm::length(normal))) return c;
  // The two axes turned symmetrically about their bisector until they stand at right angles.
  const DVec3 n = glm::normalize(normal);
  const DVec3 bisector = glm::normalize(u + v);
  const DVec3 across = glm::normalize(glm::cross(n, bisector));
  c.rotation = DMat3((bisector - across) / std::sqrt(2.0), (bisector + across) / std::sqrt(2.0), n);
  c.t = a3 / scale;
  c.valid = c.t.z > 0;
  return c;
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
  // A homography that folds the picture onto a line or a point places nothing.
  const double size = glm::length(a1) * glm::length(a2) * glm::length(a3);
  if (!(size > 0) || !std::isfinite(size) || !(std::abs(glm::determinant(a)) > 1e-9 * size)) return std::nullopt;
  if (a3.z < 0) a1 = -a1, a2 = -a2, a3 = -a3;  // the picture lies in front of the camera
  if (!(a3.z > 0)) return std::nullopt;
  // a1 and a2 are s r1 and s r2 for the picture's axes r1, r2 (orthonormal). Their x and y are
  // well measured; their z comes from the frame's perspective alone, which a far or small
  // picture barely shows. Three candidates: the axes as measured, and the two whose z is solved
  // from x and y (|a1| = |a2|, a1 . a2 = 0: (z1 + i z2)^2 = |q|^2 - |p|^2 - 2i p.q), which a
  // turned picture far away needs. The one that reprojects the picture closest to the
  // homography's picture wins.
  std::vector<Candidate> candidates;
  candidates.push_back(MakeCandidate(a1, a2, a3, std::sqrt(glm::length(a1) * glm::length(a2))));
  const glm::dvec2 p(a1.x, a1.y), q(a2.x, a2.y);
  const std::complex<double> zz = std::sqrt(std::complex<double>(glm::dot(q, q) - glm::dot(p, p), -2 * glm::dot(p, q)));
  for (double sign : {1.0, -1.0}) {
    const double z1 = sign * zz.real(), z2 = sign * zz.imag();
    candidates.push_back(MakeCandidate(DVec3(p, z1), DVec3(q, z2), a3, std::sqrt(glm::dot(p, p) + z1 * z1)));
  }
  const DMat3 hm = FromRowMajor(h);
  const DMat3 k = CameraMatrix(camera);
  const Candidate* best = nullptr;
  double bestError = 0;
  for (const Candidate& c : candidates) {
    if (!c.valid) continue;
    double error = 0;
    for (double gx : {0.0, 0.5, 1.0}) {
      for (double gy : {0.0, 0.5, 1.0}) {
        const DVec3 pixel(gx * picture.pixelWidth, gy * picture.pixelHeight, 1);
        const DVec3 seen = hm * pixel;
        const DVec3 metres = glm::inverse(PlaneToPixels(picture)) * pixel;
        const DVec3 projected = k * (c.rotation[0] * metres.x + c.rotation[1] * metres.y + c.t);
        if (!(projected.z > 0) || !(seen.z != 0)) {
          error = 1e300;
          continue;
        }
        error += glm::length(glm::dvec2(seen) / seen.z - glm::dvec2(projected) / projected.z);
      }
    }
    if (best == nullptr || error < bestError) best = &c, bestError = error;
  }
  if (best == nullptr) return std::nullopt;
  const DMat3 rotationCv = best->rotation;
  a3 = best->t;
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
