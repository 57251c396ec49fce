#pragma once
// Vectors, rotations and poses in the scene's convention: a left-handed frame, y up, z forward.
// Euler angles are degrees; a rotation from angles (x, y, z) turns z about the z axis, then x
// about the x axis, then y about the y axis. Angles read back are normalised into [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rada {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;

// Degrees into [0, 360).
float NormalizeAngle(float degrees);

Quat EulerToQuat(Vec3 degrees);
// Angles (x, y, z) in degrees, each in [0, 360), with x taken from [-90, 90] before normalising.
Vec3 QuatToEuler(Quat q);

// The rotation whose forward (z) axis is `forward` and whose up axis is as close to `up` as
// it can be. A zero forward gives the identity; forward parallel to up keeps forward exact.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// A 4x4 pose: rotation and translation (no scale), and back.
Mat4 PoseMatrix(Vec3 position, Quat rotation);
Vec3 PosePosition(const Mat4& m);
// The rotation whose forward axis is the third column and whose up axis is the second.
Quat PoseRotation(const Mat4& m);

inline Vec3 Forward(Quat q) { return q * Vec3(0, 0, 1); }
inline Vec3 Up(Quat q) { return q * Vec3(0, 1, 0); }
inline Vec3 Right(Quat q) { return q * Vec3(1, 0, 0); }

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float RoundHalfEven(float v);

}  // namespace rada
