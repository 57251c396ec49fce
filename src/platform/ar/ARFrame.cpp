#include "platform/ar/ARFrame.h"

#include <cmath>
#include <utility>

namespace rada {

std::vector<ARHitResult> ARFrame::HitTest(int viewportWidth, int viewportHeight, Vec2 screenPoint,
                                          int32_t types) const {
  std::vector<ARHitResult> results;
  HitTest(viewportWidth, viewportHeight, screenPoint, types, results);
  return results;
}

void ARFrame::HitTest(int viewportWidth, int viewportHeight, Vec2 screenPoint, int32_t types,
                      std::vector<ARHitResult>& results) const {
  results.clear();
  if ((types & (kARHitExistingPlane | kARHitExistingPlaneUsingExtent)) == 0) return;
  if (viewportWidth <= 0 || viewportHeight <= 0) return;
  const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
  const float tanHalf = std::tan(verticalFieldOfView * 0.5f * kDegToRad);
  // Screen point to a direction in camera space: x right, y up, z forward.
  const float nx = 2.0f * screenPoint.x / static_cast<float>(viewportWidth) - 1.0f;
  const float ny = 2.0f * screenPoint.y / static_cast<float>(viewportHeight) - 1.0f;
  const Vec3 direction = glm::normalize(cameraRotation * Vec3(nx * tanHalf * aspect, ny * tanHalf, 1.0f));
  for (const ARAnchor& plane : planes) {
    // The plane's normal is the anchor's up axis, the second column of its pose.
    const Vec3 normal = glm::normalize(Vec3(plane.transform[1]));
    const float facing = glm::dot(direction, normal);
    if (std::fabs(facing) < 1e-6f) continue;  // the ray runs along the plane
    const float t = glm::dot(plane.position() - cameraPosition, normal) / facing;
    if (!(t > 0)) continue;  // behind the camera
    ARHitResult hit;
    hit.distance = t;
    hit.point = cameraPosition + direction * t;
    hit.anchor = plane;
    results.push_back(std::move(hit));
  }
  // Nearest first, equal distances in plane order. An insertion sort: stable without the
  // buffer stable_sort takes, and a frame knows a handful of planes.
  for (size_t i = 1; i < results.size(); ++i) {
    for (size_t j = i; j > 0 && results[j].distance < results[j - 1].distance; --j) {
      std::swap(results[j], results[j - 1]);
    }
  }
}

}  // namespace rada
