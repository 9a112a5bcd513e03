#pragma once

// Rotations as quaternions stored (w, x, y, z); (1, 0, 0, 0) is no rotation.

#include "veymath/vector.h"

struct Quaternion {
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float qw, float qx, float qy, float qz) : w(qw), x(qx), y(qy), z(qz) {}

  bool operator==(const Quaternion& q) const {
    return w == q.w && x == q.x && y == q.y && z == q.z;
  }

  // Hamilton product a * b: the result rotates by b first, then by a.
  static Quaternion Multiply(const Quaternion& a, const Quaternion& b);
  // (-w, x, y, z): the inverse rotation of a unit quaternion.
  static Quaternion Inverse(const Quaternion& q) { return {-q.w, q.x, q.y, q.z}; }
  static Quaternion Scaled(const Quaternion& q, float f) {
    return {q.w * f, q.x * f, q.y * f, q.z * f};
  }
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  }
  static Vector Rotate(const Quaternion& q, const Vector& v);
  // Divides by the 4-D length; a length below 1e-9 gives (1, 0, 0, 0).
  static Quaternion Normalized(const Quaternion& q);
  // Spherical interpolation along the shorter arc; the result is not normalised.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
};

inline Quaternion operator+(const Quaternion& a, const Quaternion& b) {
  return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z};
}

// Quaternion::Slerp taking the first quaternion by value.
Quaternion QuaternionSlerp(Quaternion a, const Quaternion& b, float t);

// The rotation turning direction `from` onto direction `to` (both normalised first);
// opposite directions give a half turn about X, (0, 1, 0, 0).
Quaternion& RotationBetweenVectors(Quaternion& result, const Vector& from, const Vector& to);
Quaternion RotationBetweenVectors(const Vector& from, const Vector& to);

// Rz(a) * Rx(b) * Ry(c) for angles in degrees; a heading is passed as a with b = c = 0.
Quaternion& EulerDegreesToQuaternion(Quaternion& result, float a, float b, float c);
Quaternion EulerDegreesToQuaternion(float a, float b, float c);

// Heading and elevation, in degrees, of the quaternion's rotated +Y axis.
float QuaternionYawDegrees(const Quaternion& q);
float QuaternionPitchDegrees(const Quaternion& q);
