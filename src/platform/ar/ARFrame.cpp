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

void ARFrame::PreparePlaneRays(int viewportWidth, int viewportHeight, PlaneRays& rays) const {
  rays.planes.clear();
  rays.viewport = viewportWidth > 0 && viewportHeight > 0;
  if (!rays.viewport) return;
  // The same steps as a single hit test's, so that the distances come out to the same bits.
  rays.aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
  rays.tanHalf = std::tan(verticalFieldOfView * 0.5f * kDegToRad);
  rays.width = static_cast<float>(viewportWidth);
  rays.height = static_cast<float>(viewportHeight);
  for (const ARAnchor& plane : planes) {
    const Vec3 normal = glm::normalize(Vec3(plane.transform[1]));
    rays.planes.push_back({normal, glm::dot(plane.position() - cameraPosition, normal)});
  }
}

int ARFrame::NearestPlaneHitWithin(const PlaneRays& rays, Vec2 screenPoint, float nearest, float farthest) const {
  if (!rays.viewport) return -1;
  const float nx = 2.0f * screenPoint.x / rays.width - 1.0f;
  const float ny = 2.0f * screenPoint.y / rays.height - 1.0f;
  const Vec3 direction =
      glm::normalize(cameraRotation * Vec3(nx * rays.tanHalf * rays.aspect, ny * rays.tanHalf, 1.0f));
  // Results come nearest first, equal distances in plane order: the nearest within the range
  // wins, the first plane of equals.
  int best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < rays.planes.size(); ++i) {
    const float facing = glm::dot(direction, rays.planes[i].normal);
    if (std::fabs(facing) < 1e-6f) continue;
    const float t = rays.planes[i].reach / facing;
    if (!(t > 0) || !(t > nearest && t < farthest)) continue;
    if (best < 0 || t < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = t;
    }
  }
  return best;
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
