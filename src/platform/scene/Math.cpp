#include "platform/scene/Math.h"

#include <cmath>

namespace rada {

float NormalizeAngle(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;  // fmod of a tiny negative can round up to 360
  return a;
}

Quat EulerToQuat(Vec3 d) {
  const Quat qx = glm::angleAxis(d.x * kDegToRad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(d.y * kDegToRad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(d.z * kDegToRad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 QuatToEuler(Quat q) {
  // R = Ry * Rx * Rz; glm matrices are column-major, m[col][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float m12 = m[2][1];
  const float sx = glm::clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y;
  float z;
  if (std::fabs(sx) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: z folds into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {NormalizeAngle(x * kRadToDeg), NormalizeAngle(y * kRadToDeg), NormalizeAngle(z * kRadToDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const float len = glm::length(forward);
  if (len < 1e-12f) return Quat(1, 0, 0, 0);
  const Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-12f) {
    // Forward parallel to up: pick any perpendicular right axis.
    x = glm::cross(std::fabs(z.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), z);
  }
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Mat4 PoseMatrix(Vec3 position, Quat rotation) {
  Mat4 m = glm::mat4_cast(rotation);
  m[3] = Vec4(position, 1);
  return m;
}

Vec3 PosePosition(const Mat4& m) { return Vec3(m[3]); }

Quat PoseRotation(const Mat4& m) { return LookRotation(Vec3(m[2]), Vec3(m[1])); }

float RoundHalfEven(float v) { return std::nearbyint(v); }

}  // namespace rada
