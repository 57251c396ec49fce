/*
 * Converts between world points, camera space and screen pixels for a perspective camera. The
 * constructor works out the half-angle tangent, the aspect and the inverse rotation once, and the
 * methods build on them.
 */
#include "render/draw/CameraProjection.h"

#include <cmath>

namespace rada {

// view_ is a reference, so the CameraView must outlive this object. The tangent and inverse are
// fixed here and do not follow later changes to it.
CameraProjection::CameraProjection(const CameraView& view, int width, int height)
    : view_(view),
      width_(width),
      height_(height),
      tanHalf_(std::tan(view.fieldOfView * 0.5f * kDegToRad)),
      aspect_(static_cast<float>(width) / static_cast<float>(height)),
      inverse_(glm::inverse(view.rotation)) {}

Vec3 CameraProjection::Project(Vec3 world) const {
  const Vec3 local = inverse_ * (world - view_.position);
  // Keeps the divisions finite for a point in the camera's plane; the z returned is still the real
  // depth.
  const float depth = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
  const float nx = local.x / (depth * tanHalf_ * aspect_);
  const float ny = local.y / (depth * tanHalf_);
  return Vec3((nx + 1) * 0.5f * static_cast<float>(width_), (1 - ny) * 0.5f * static_cast<float>(height_), local.z);
}

Vec3 CameraProjection::ScreenHomogeneous(Vec3 l) const {
  const float halfW = 0.5f * static_cast<float>(width_), halfH = 0.5f * static_cast<float>(height_);
  return Vec3(l.x * halfW / (tanHalf_ * aspect_) + l.z * halfW, -l.y * halfH / tanHalf_ + l.z * halfH, l.z);
}

CameraProjection::Rays CameraProjection::PixelRays() const {
  const Vec3 right = Right(view_.rotation) * (tanHalf_ * aspect_);
  const Vec3 up = Up(view_.rotation) * tanHalf_;
  const Vec3 fwd = Forward(view_.rotation);
  const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
  Rays r;
  // nx = (px + 0.5) / w * 2 - 1, ny = 1 - (py + 0.5) / h * 2
  r.dx = right * (2.0f / w);
  r.dy = -up * (2.0f / h);
  r.base = fwd + right * (1.0f / w - 1.0f) + up * (1.0f - 1.0f / h);
  return r;
}

}  // namespace rada
