#pragma once

// Angle conversions, the table-driven sine and cosine and small scalar helpers.

#include <cstdint>

#include "veymath/vector.h"

inline constexpr float kDegreesToRadians = 0.017453292f;  // float 0x3C8EFA35
inline constexpr float kRadiansToDegrees = 57.295776f;    // float 0x42652EE0

inline float DegreesToRadians(float degrees) { return degrees * kDegreesToRadians; }

// Cosine and sine at the nearest multiple of 2 pi / 32, without interpolation. Angles that
// are not finite use table entry 0.
float FastCos(float radians);
float FastSin(float radians);

// step * floor(value / step + 0.5)
float RoundToMultiple(float value, float step);

// Heading atan2(-x, y) in degrees, 0 when x and y are both 0.
float VectorYawDegrees(const Vector& v);
// Elevation atan2(z, sqrt(x^2 + y^2)) in degrees.
float VectorPitchDegrees(const Vector& v);

// Index of the highest set bit; 0 for 0 and for 1.
int HighestBitIndex(uint32_t n);
