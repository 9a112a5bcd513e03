/*
 * Composes, interpolates and applies rotations held as quaternions, and converts them to and from
 * angles in degrees. Rotate and RotatedY use the expanded matrix form, which is a rotation only
 * for unit length, and Multiply does not renormalize its result. Yaw and pitch are read from where
 * the rotation takes +Y.
 */
#include "veymath/quaternion.h"

#include <cmath>

#include "veymath/angles.h"

// The order matters: the product rotates by b first, then by a.
Quaternion Quaternion::Multiply(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
          a.w * b.x + b.w * a.x + a.y * b.z - b.y * a.z,
          a.w * b.y - a.x * b.z + b.w * a.y + b.x * a.z,
          a.w * b.z + a.x * b.y - b.x * a.y + b.w * a.z};
}

Vector Quaternion::Rotate(const Quaternion& q, const Vector& v) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  return {(1.0f - 2.0f * (y * y + z * z)) * v.x + 2.0f * (x * y - w * z) * v.y +
              2.0f * (x * z + w * y) * v.z,
          2.0f * (x * y + w * z) * v.x + (1.0f - 2.0f * (x * x + z * z)) * v.y +
              2.0f * (y * z - w * x) * v.z,
          2.0f * (x * z - w * y) * v.x + 2.0f * (y * z + w * x) * v.y +
              (1.0f - 2.0f * (x * x + y * y)) * v.z};
}

Quaternion Quaternion::Normalized(const Quaternion& q) {
  const float length = std::sqrt(Dot(q, q));
  // The negated test also catches a NaN length, which a plain "less than" would let through.
  if (!(length >= 1e-9f)) return {};
  const float inverse = 1.0f / length;
  return Scaled(q, inverse);
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return QuaternionSlerp(a, b, t);
}

Quaternion QuaternionSlerp(Quaternion a, const Quaternion& b, float t) {
  const float dot = Quaternion::Dot(a, b);
  // q and -q are the same rotation; flipping a keeps the path on the shorter arc.
  if (dot < 0.0f) a = Quaternion::Scaled(a, -1.0f);
  const float c = std::fabs(dot);
  // Rounding can push c past 1, where acos gives NaN.
  if (c >= 1.0f) return a;
  const float theta = std::acos(c);
  if (theta == 0.0f) return a;
  const float sinTheta = std::sin(theta);
  // For c = 0.5 and t = 0.25, theta is 60 degrees and the weights are sin 45 / sin 60 = 0.816 for
  // a and sin 15 / sin 60 = 0.299 for b.
  return Quaternion::Scaled(a, std::sin(theta - t * theta) / sinTheta) +
         Quaternion::Scaled(b, std::sin(t * theta) / sinTheta);
}

Quaternion& RotationBetweenVectors(Quaternion& result, const Vector& from, const Vector& to) {
  const Vector a = from.Normalized();
  const Vector b = to.Normalized();
  const Vector c = CrossProduct(a, b);
  const float d = DotProduct(a, b);
  if (d <= -1.0f) {
    result = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
    return result;
  }
  // s is twice the cosine of half the angle. Perpendicular inputs give d = 0, s = 1.414 and w =
  // 0.707, a quarter turn.
  const float s = std::sqrt(2.0f * (d + 1.0f));
  result = Quaternion(s / 2.0f, c.x / s, c.y / s, c.z / s);
  return result;
}

Quaternion RotationBetweenVectors(const Vector& from, const Vector& to) {
  Quaternion result;
  return RotationBetweenVectors(result, from, to);
}

namespace {

Quaternion AxisRotation(const Vector& axis, float radians) {
  const float s = std::sin(radians / 2.0f);
  return {std::cos(radians / 2.0f), axis.x * s, axis.y * s, axis.z * s};
}

// The rotated +Y axis of q.
Vector RotatedY(const Quaternion& q) {
  return {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
          2.0f * (q.y * q.z + q.w * q.x)};
}

}  // namespace

Quaternion& EulerDegreesToQuaternion(Quaternion& result, float a, float b, float c) {
  const Quaternion aboutZ = AxisRotation(kUnitZ, DegreesToRadians(a));
  const Quaternion aboutX = AxisRotation(kUnitX, DegreesToRadians(b));
  const Quaternion aboutY = AxisRotation(kUnitY, DegreesToRadians(c));
  // Turns about Y by c first, then about X by b, then about Z by a.
  result = Quaternion::Multiply(Quaternion::Multiply(aboutZ, aboutX), aboutY);
  return result;
}

Quaternion EulerDegreesToQuaternion(float a, float b, float c) {
  Quaternion result;
  return EulerDegreesToQuaternion(result, a, b, c);
}

float QuaternionYawDegrees(const Quaternion& q) {
  const Vector f = RotatedY(q);
  // With +Y turned onto the Z axis there is no heading, and atan2 on signed zeros could return 180
  // degrees.
  if (f.y == 0.0f && f.x == 0.0f) return 0.0f;
  // a = 90 alone takes +Y to -X, and atan2(1, 0) gives back 90.
  return std::atan2(-f.x, f.y) * kRadiansToDegrees;
}

float QuaternionPitchDegrees(const Quaternion& q) {
  const Vector f = RotatedY(q);
  return std::atan2(f.z, std::sqrt(f.x * f.x + f.y * f.y)) * kRadiansToDegrees;
}
