/*
 * Measures and normalizes vectors, and widens them to four components.
 */
#include "veymath/vector.h"

#include <cmath>

float Vector::Magnitude() const {
  if (x == 0.0f && y == 0.0f && z == 0.0f) return 0.0f;
  return std::sqrt(x * x + y * y + z * z);
}

void Vector::Normalize() {
  const float length = std::sqrt(x * x + y * y + z * z);
  // Too short or NaN: +X stands in, so callers still get a unit vector.
  if (!(length >= 1e-9f)) {
    *this = kUnitX;
    return;
  }
  const float inverse = 1.0f / length;
  x *= inverse;
  y *= inverse;
  z *= inverse;
}

Vector Vector::Normalized() const {
  Vector copy = *this;
  copy.Normalize();
  return copy;
}

const Vector4& MakeVector4(const Vector& v, float w) {
  // Shared by all calls; the next one overwrites it.
  static Vector4 result;
  result = Vector4(v.x, v.y, v.z, w);
  return result;
}
