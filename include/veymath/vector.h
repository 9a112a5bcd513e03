#pragma once

// Three- and four-component float vectors shared by the engine and the editor.

#include <cmath>

struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector() = default;
  constexpr Vector(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

  Vector& operator+=(const Vector& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vector& operator-=(const Vector& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vector& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  // Multiplies by the reciprocal; dividing by exactly 0 leaves the vector as it is.
  Vector& operator/=(float f) {
    if (f == 0.0f) return *this;
    const float inverse = 1.0f / f;
    x *= inverse;
    y *= inverse;
    z *= inverse;
    return *this;
  }
  bool operator==(const Vector& v) const { return x == v.x && y == v.y && z == v.z; }

  // 0 for the exact zero vector, else the Euclidean length.
  float Magnitude() const;
  // Scales to unit length; a length below 1e-9 gives (1, 0, 0).
  void Normalize();
  Vector Normalized() const;

  static Vector Min(const Vector& a, const Vector& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static Vector Max(const Vector& a, const Vector& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  static Vector ComponentProduct(const Vector& a, const Vector& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static Vector Lerp(const Vector& a, const Vector& b, float t) {
    const float s = 1.0f - t;
    return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z};
  }
};

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}

  bool operator==(const Vector4& v) const {
    return x == v.x && y == v.y && z == v.z && w == v.w;
  }
};

// The unit axes, program-wide constants.
inline constexpr Vector kUnitX{1.0f, 0.0f, 0.0f};
inline constexpr Vector kUnitY{0.0f, 1.0f, 0.0f};
inline constexpr Vector kUnitZ{0.0f, 0.0f, 1.0f};

inline Vector operator+(Vector a, const Vector& b) { return a += b; }
inline Vector operator-(Vector a, const Vector& b) { return a -= b; }
inline Vector operator-(const Vector& v) { return {-v.x, -v.y, -v.z}; }
inline Vector operator*(Vector v, float f) { return v *= f; }
inline Vector operator*(float f, Vector v) { return v *= f; }

inline float DotProduct(const Vector& a, const Vector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector CrossProduct(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

// Returns one static result, overwritten by the next call; copy it at once.
const Vector4& MakeVector4(const Vector& v, float w);
