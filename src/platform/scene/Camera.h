#pragma once
// The scene camera: a perspective projection in the scene's frame (left-handed, y up, the
// camera looking along its forward axis z).

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

// A half-line in world space; direction has length 1.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};

  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  RADA_COMPONENT(Camera)

 public:
  int32_t pixelWidth = 1080;
  int32_t pixelHeight = 2340;
  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;  // scene units (metres)
  float farClipPlane = 1000;   // scene units (metres)

  template <class Visit>
  void Fields(Visit& v) {
    v("pixelWidth", pixelWidth, kPublic);
    v("pixelHeight", pixelHeight, kPublic);
    v("fieldOfView", fieldOfView, kPublic);
    v("nearClipPlane", nearClipPlane, kPublic);
    v("farClipPlane", farClipPlane, kPublic);
  }

  // Width over height (1 when the pixel size is not positive).
  float aspect() const;
  // x from 0 at the left edge to 1 at the right, y from 0 at the bottom to 1 at the top, z the
  // depth along the camera's forward axis in scene units (negative behind the camera).
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // As the viewport point, with x and y in pixels from the bottom-left corner.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The ray from the near plane through a screen point (pixels from the bottom-left corner).
  Ray ScreenPointToRay(Vec2 screenPoint) const;
};

class Scene;

// The host gives every camera of the scene the screen's size in pixels (after loading, and when
// the screen changes), so that touches, rays and the camera's picture share one pixel grid.
// Sizes that are not positive are ignored.
void FitCamerasToScreen(Scene& scene, int32_t width, int32_t height);

}  // namespace rada
