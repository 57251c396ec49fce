#pragma once
// The camera's perspective on a screen of a given size: where a world point lands, and the ray
// through a pixel. The draw list's projected pictures and the desktop's camera painting share it.

#include "platform/scene/Math.h"
#include "render/draw/CameraView.h"

namespace rada {

class CameraProjection {
 public:
  // Nearer than this (metres, along the camera's forward axis) nothing is drawn.
  static constexpr float kNear = 0.05f;

  CameraProjection(const CameraView& view, int width, int height);

  // Where a world point lands: pixels from the screen's top-left corner, and its depth along
  // the camera's forward axis (metres; not positive when behind the camera).
  Vec3 Project(Vec3 world) const;

  // The camera's ray through pixel (px, py)'s centre is base + px * dx + py * dy: world
  // directions of unit depth, pixels counted from the top-left corner.
  struct Rays {
    Vec3 base, dx, dy;
  };
  Rays PixelRays() const;

  // A direction in the world as the camera sees it (x right, y up, z forward).
  Vec3 ToCamera(Vec3 worldDirection) const { return inverse_ * worldDirection; }
  // A camera-space vector l to homogeneous screen coordinates (X, Y, Z): the point l lands on
  // pixel (X / Z, Y / Z), continuous coordinates from the top-left corner. Linear in l.
  Vec3 ScreenHomogeneous(Vec3 l) const;

  const CameraView& view() const { return view_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  const CameraView& view_;
  int width_;
  int height_;
  float tanHalf_;
  float aspect_;
  Quat inverse_;
};

}  // namespace rada
