/*
 * Gives coarse sines and cosines from a 32-entry table, along with rounding, direction angles in
 * degrees and a bit search. FastCos and FastSin bring the angle within one turn and take the
 * nearest entry, so their results move in steps and the angle used can be off by up to 1/64 turn,
 * about 5.6 degrees.
 */
#include "veymath/angles.h"

#include <cmath>

namespace {

// cos and sin of 2 pi k / 32 as single-precision values, the quarter-turn zeros exact.
constexpr float kCosTable[32] = {
    1.0f,          0.980785251f,  0.923879504f,  0.831469595f,  0.707106769f,  0.555570245f,
    0.382683426f,  0.195090324f,  0.0f,          -0.195090324f, -0.382683426f, -0.555570245f,
    -0.707106769f, -0.831469595f, -0.923879504f, -0.980785251f, -1.0f,         -0.980785251f,
    -0.923879504f, -0.831469595f, -0.707106769f, -0.555570245f, -0.382683426f, -0.195090324f,
    0.0f,          0.195090324f,  0.382683426f,  0.555570245f,  0.707106769f,  0.831469595f,
    0.923879504f,  0.980785251f};
constexpr float kSinTable[32] = {
    0.0f,          0.195090324f,  0.382683426f,  0.555570245f,  0.707106769f,  0.831469595f,
    0.923879504f,  0.980785251f,  1.0f,          0.980785251f,  0.923879504f,  0.831469595f,
    0.707106769f,  0.555570245f,  0.382683426f,  0.195090324f,  0.0f,          -0.195090324f,
    -0.382683426f, -0.555570245f, -0.707106769f, -0.831469595f, -0.923879504f, -0.980785251f,
    -1.0f,         -0.980785251f, -0.923879504f, -0.831469595f, -0.707106769f, -0.555570245f,
    -0.382683426f, -0.195090324f};

constexpr float kFullTurn = 6.2831855f;
// The same value as kFullTurn, widened to double, so the range test and the remainder agree.
constexpr double kFullTurnModulus = 6.2831854820251465;
constexpr float kTableStep = 0.19634955f;  // 2 pi / 32

// fmod keeps the sign, so the result lies strictly between minus and plus one turn. NaN passes
// through and an infinity becomes NaN.
float ReduceAngle(float radians) {
  if (radians >= kFullTurn || radians <= -kFullTurn) {
    return static_cast<float>(std::fmod(static_cast<double>(radians), kFullTurnModulus));
  }
  return radians;
}

// The nearest table index of a reduced angle; NaN and infinities (floats read from files)
// map to 0 rather than reaching an undefined float-to-integer conversion.
int TableIndex(float reduced) {
  // The sign is dropped here; cosine does not need it and FastSin puts it back. For 0.3 the
  // position is 1.53 + 0.5 = 2.03, entry 2. Angles just under a full turn round to 32, which wraps
  // to 0.
  const float position = std::fabs(reduced) / kTableStep + 0.5f;
  // Written as a negation because every comparison with NaN is false.
  if (!(position < 64.0f)) return 0;
  return static_cast<int>(position) % 32;
}

}  // namespace

float FastCos(float radians) { return kCosTable[TableIndex(ReduceAngle(radians))]; }

float FastSin(float radians) {
  const float reduced = ReduceAngle(radians);
  const float entry = kSinTable[TableIndex(reduced)];
  return radians < 0.0f ? -entry : entry;
}

// Halves go up, also for negative values: 7 with step 5 gives 5, and -7.5 gives -5. The step must
// not be zero.
float RoundToMultiple(float value, float step) {
  return step * std::floor(value / step + 0.5f);
}

// Zero along +y and growing counter-clockwise: (-1, 0) gives 90, (1, 0) gives -90. A vertical
// vector has no yaw and gives 0.
float VectorYawDegrees(const Vector& v) {
  if (v.x == 0.0f && v.y == 0.0f) return 0.0f;
  return std::atan2(-v.x, v.y) * kRadiansToDegrees;
}

float VectorPitchDegrees(const Vector& v) {
  return std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)) * kRadiansToDegrees;
}

// Halves the search range each round, keeping only the upper half's bits when one is set there.
// For 0x500 the rounds add 8 and then 2, giving 10. Zero gives 0, the same as 1 does.
int HighestBitIndex(uint32_t n) {
  static constexpr uint32_t kMasks[5] = {0xFFFF0000u, 0xFF00FF00u, 0xF0F0F0F0u, 0xCCCCCCCCu,
                                         0xAAAAAAAAu};
  static constexpr int kWeights[5] = {16, 8, 4, 2, 1};
  int index = 0;
  for (int i = 0; i < 5; ++i) {
    if ((n & kMasks[i]) != 0) {
      index += kWeights[i];
      n &= kMasks[i];
    }
  }
  return index;
}
