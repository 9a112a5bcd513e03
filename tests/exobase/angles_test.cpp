/*
 * Checks the angle helpers against fixed values: unit conversion, rounding, table-based sine and
 * cosine, vector headings and the highest set bit. Each test stands alone and shares no state with
 * the others. The expected sines and cosines are those of the nearest table step, not of the exact
 * angle.
 */
#include "veymath/angles.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.14159265f;

TEST(AnglesTest, Conversions) {
  EXPECT_EQ(kDegreesToRadians, 0.017453292f);
  EXPECT_EQ(DegreesToRadians(180.0f), 180.0f * 0.017453292f);
  EXPECT_EQ(kRadiansToDegrees, 57.295776f);
  // 7.4 / 2 is 3.7, which rounds to 4 and gives 8; -0.6 / 0.5 is -1.2, which rounds to -1 and
  // gives -0.5.
  EXPECT_FLOAT_EQ(RoundToMultiple(7.4f, 2.0f), 8.0f);
  EXPECT_FLOAT_EQ(RoundToMultiple(6.9f, 2.0f), 6.0f);
  EXPECT_FLOAT_EQ(RoundToMultiple(-0.6f, 0.5f), -0.5f);
}

TEST(AnglesTest, FastCosAndSinLookUpTheNearestStep) {
  struct Case {
    float angle;
    float cosine;
    float sine;
  } cases[] = {
      {0.0f, 1.0f, 0.0f},
      {0.05f, 1.0f, 0.0f},
      {0.1f, 0.980785251f, 0.195090324f},
      {-0.1f, 0.980785251f, -0.195090324f},
      {kPi / 2, 0.0f, 1.0f},
      {-kPi / 2, 0.0f, -1.0f},
      {kPi, -1.0f, 0.0f},
      {6.2f, 1.0f, 0.0f},          // index 32 wraps to 0
      {10 * kPi + 0.1f, 0.980785251f, 0.195090324f},  // reduced with fmod first
      {-10 * kPi - 0.1f, 0.980785251f, -0.195090324f},
      {3 * kPi / 4, -0.707106769f, 0.707106769f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(FastCos(c.angle), c.cosine) << c.angle;
    EXPECT_FLOAT_EQ(FastSin(c.angle), c.sine) << c.angle;
  }
}

TEST(AnglesTest, NonFiniteAnglesUseEntryZero) {
  const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float a : values) {
    EXPECT_EQ(FastCos(a), 1.0f);
    EXPECT_EQ(FastSin(a), 0.0f);
  }
}

// Yaw is 0 along +y and grows towards -x; a zero vector gives 0 for both angles.
TEST(AnglesTest, VectorHeadings) {
  struct Case {
    Vector v;
    float yaw;
    float pitch;
  } cases[] = {
      {{0, 0, 0}, 0.0f, 0.0f},   {{0, 1, 0}, 0.0f, 0.0f},  {{-1, 0, 0}, 90.0f, 0.0f},
      {{1, 0, 0}, -90.0f, 0.0f}, {{-1, -1, 0}, 135.0f, 0.0f}, {{0, 0, 2}, 0.0f, 90.0f},
      {{0, 1, 1}, 0.0f, 45.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(VectorYawDegrees(c.v), c.yaw, 1e-4f);
    EXPECT_NEAR(VectorPitchDegrees(c.v), c.pitch, 1e-4f);
  }
}

// Zero has no set bit but gives 0, the same as 1.
TEST(AnglesTest, HighestBitIndex) {
  struct Case {
    uint32_t n;
    int index;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {6, 2}, {0x80u, 7}, {0x12345u, 16},
               {0x7FFFFFFFu, 30}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
  for (const Case& c : cases) EXPECT_EQ(HighestBitIndex(c.n), c.index) << c.n;
}

}  // namespace
