#include "platform/scene/Camera.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(Camera)

namespace {

// Depths closer to the camera plane than this (scene units) are projected as if at this
// distance, so that a point on the plane gives finite viewport coordinates.
constexpr float kMinDepth = 1e-6f;

}  // namespace

float Camera::aspect() const {
  if (pixelWidth <= 0 || pixelHeight <= 0) return 1;
  return static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform& t = transform();
  // The camera's own frame: its scale does not distort what it sees.
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  float depth = local.z;
  if (std::abs(depth) < kMinDepth) depth = std::signbit(depth) ? -kMinDepth : kMinDepth;
  const float x = local.x / (depth * tanHalf * aspect());
  const float y = local.y / (depth * tanHalf);
  return Vec3(0.5f + 0.5f * x, 0.5f + 0.5f * y, local.z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return Vec3(v.x * static_cast<float>(pixelWidth), v.y * static_cast<float>(pixelHeight), v.z);
}

Ray Camera::ScreenPointToRay(Vec2 screenPoint) const {
  const Transform& t = transform();
  const float w = pixelWidth > 0 ? static_cast<float>(pixelWidth) : 1.0f;
  const float h = pixelHeight > 0 ? static_cast<float>(pixelHeight) : 1.0f;
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  const float nx = screenPoint.x / w * 2 - 1;
  const float ny = screenPoint.y / h * 2 - 1;
  // The point on the plane one unit in front of the camera, in the camera's frame.
  const Vec3 local(nx * tanHalf * aspect(), ny * tanHalf, 1);
  const Quat q = t.rotation();
  Ray ray;
  ray.origin = t.position() + q * (local * nearClipPlane);
  ray.direction = glm::normalize(q * local);
  return ray;
}

void FitCamerasToScreen(Scene& scene, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  for (const auto& object : scene.objects()) {
    for (const auto& component : object->components()) {
      if (auto* camera = dynamic_cast<Camera*>(component.get())) {
        camera->pixelWidth = width;
        camera->pixelHeight = height;
      }
    }
  }
}

}  // namespace rada
