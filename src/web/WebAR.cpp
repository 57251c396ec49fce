#include "web/WebAR.h"

#include <cmath>

namespace rada {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// The device orientation's rotation (device axes into east, north, up), W3C order: about z by
// alpha, then x by beta, then y by gamma.
glm::dmat3 DeviceToEarth(double alpha, double beta, double gamma) {
  const double a = alpha * kDegreesToRadians, b = beta * kDegreesToRadians, g = gamma * kDegreesToRadians;
  const glm::dmat3 rz(std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1);
  const glm::dmat3 rx(1, 0, 0, 0, std::cos(b), std::sin(b), 0, -std::sin(b), std::cos(b));
  const glm::dmat3 ry(std::cos(g), 0, -std::sin(g), 0, 1, 0, std::sin(g), 0, std::cos(g));
  return rz * rx * ry;
}

// East, north, up into the game's world: x east, y up, z north.
Vec3 ToWorld(const glm::dvec3& enu) {
  return Vec3(static_cast<float>(enu.x), static_cast<float>(enu.z), static_cast<float>(enu.y));
}

}  // namespace

WebAR::WebAR() {
  SetCameraPose(Vec3(0, kCameraHeight, 0), Quat(1, 0, 0, 0));
  AddSurface(0);
}

bool WebAR::SetDeviceOrientation(double alpha, double beta, double gamma, double screenAngle) {
  if (!std::isfinite(alpha) || !std::isfinite(beta) || !std::isfinite(gamma)) return false;
  if (!std::isfinite(screenAngle)) screenAngle = 0;
  const glm::dmat3 r = DeviceToEarth(alpha, beta, gamma);
  // The screen's axes are the device's turned back by the screen's rotation; the rear camera
  // looks out of the phone's back, along the screen's -z.
  const double s = -screenAngle * kDegreesToRadians;
  const glm::dvec3 up = r * glm::dvec3(-std::sin(s), std::cos(s), 0);
  const glm::dvec3 forward = r * glm::dvec3(0, 0, -1);
  SetCameraPose(cameraPosition(), LookRotation(ToWorld(forward), ToWorld(up)));
  return true;
}

void WebAR::SetPictureSeen(const std::string& name, const CameraRelativePose& pose) {
  // The station's content is placed around the camera now: the walking area follows it.
  walkCentre_ = cameraPosition();
  const Quat camera = cameraRotation();
  ShowPicture(name, cameraPosition() + camera * pose.position, camera * pose.rotation);
}

void WebAR::SetPictureSeen(const std::string& name) {
  // Square to the camera, turned as the camera is, as the desktop's scenarios hold one.
  SetPictureSeen(name, CameraRelativePose{Vec3(0, 0, kHeldDistance), Quat(1, 0, 0, 0)});
}

void WebAR::SetPictureLost(const std::string& name) { HidePicture(name); }

Vec3 WebAR::WithinWalkArea(Vec3 position) const {
  Vec3 away = position - walkCentre_;
  away.y = 0;
  const float distance = glm::length(away);
  if (!std::isfinite(distance)) return cameraPosition();
  if (distance > kWalkRadius) away *= kWalkRadius / distance;
  return Vec3(walkCentre_.x + away.x, kCameraHeight, walkCentre_.z + away.z);
}

void WebAR::WalkTo(Vec3 position) { SetCameraPose(WithinWalkArea(position), cameraRotation()); }

}  // namespace rada
