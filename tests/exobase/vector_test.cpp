/*
 * Checks the arithmetic of Vector and Vector4: operators that change a vector in place, helpers
 * that return new values, and normalizing. Results that floats hold exactly are compared with ==,
 * while rounded ones go through a tolerance.
 */
#include "veymath/vector.h"

#include <gtest/gtest.h>

namespace {

// The tolerance is absolute and applies to each component on its own.
void ExpectVectorNear(const Vector& actual, const Vector& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(VectorTest, InPlaceOperators) {
  Vector v(1.0f, 2.0f, 3.0f);
  v += Vector(0.5f, -1.0f, 2.0f);
  EXPECT_EQ(v, Vector(1.5f, 1.0f, 5.0f));
  v -= Vector(1.5f, 1.0f, 1.0f);
  EXPECT_EQ(v, Vector(0.0f, 0.0f, 4.0f));
  v *= 2.0f;
  EXPECT_EQ(v, Vector(0.0f, 0.0f, 8.0f));
  v /= 4.0f;
  EXPECT_EQ(v, Vector(0.0f, 0.0f, 2.0f));
  v /= 0.0f;  // unchanged
  EXPECT_EQ(v, Vector(0.0f, 0.0f, 2.0f));
  EXPECT_FALSE(Vector(1.0f, 2.0f, 3.0f) == Vector(1.0f, 2.0f, 3.0001f));
  EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4));
  EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 5));
}

TEST(VectorTest, ComponentWiseHelpers) {
  const Vector a(1.0f, -2.0f, 3.0f);
  const Vector b(-1.0f, 5.0f, 3.0f);
  EXPECT_EQ(Vector::Min(a, b), Vector(-1.0f, -2.0f, 3.0f));
  EXPECT_EQ(Vector::Max(a, b), Vector(1.0f, 5.0f, 3.0f));
  EXPECT_EQ(Vector::ComponentProduct(a, b), Vector(-1.0f, -10.0f, 9.0f));
  EXPECT_EQ(CrossProduct(Vector(1, 0, 0), Vector(0, 1, 0)), Vector(0, 0, 1));
  // By components: -2*3 - 3*5 = -21, 3*-1 - 1*3 = -6 and 1*5 - (-2)*(-1) = 3.
  EXPECT_EQ(CrossProduct(a, b), Vector(-21.0f, -6.0f, 3.0f));
  EXPECT_FLOAT_EQ(DotProduct(a, b), -2.0f);
  ExpectVectorNear(Vector::Lerp(Vector(0, 0, 0), Vector(2, 4, -8), 0.25f), Vector(0.5f, 1, -2));
  EXPECT_FLOAT_EQ(Lerp(2.0f, 6.0f, 0.75f), 5.0f);
  const Vector4& w = MakeVector4(a, 7.0f);
  EXPECT_EQ(w, Vector4(1.0f, -2.0f, 3.0f, 7.0f));
  // This call overwrites what w refers to, so w had to be checked first. Code that needs to keep a
  // result must copy it.
  EXPECT_EQ(&MakeVector4(b, 1.0f), &w);  // one static result
}

TEST(VectorTest, MagnitudeAndNormalize) {
  EXPECT_EQ(Vector(0, 0, 0).Magnitude(), 0.0f);
  EXPECT_FLOAT_EQ(Vector(3, 4, 12).Magnitude(), 13.0f);
  ExpectVectorNear(Vector(3, 0, 4).Normalized(), Vector(0.6f, 0, 0.8f));
  // Lengths of 0 or 1e-10 count as having no direction and give the X axis, even when the tiny
  // part lies along Y.
  struct Case {
    Vector input;
  } degenerate[] = {{{0, 0, 0}}, {{1e-10f, 0, 0}}, {{0, -1e-10f, 0}}};
  for (const Case& c : degenerate) {
    EXPECT_EQ(c.input.Normalized(), Vector(1, 0, 0));
    Vector v = c.input;
    v.Normalize();
    EXPECT_EQ(v, Vector(1, 0, 0));
  }
  EXPECT_EQ(kUnitX, Vector(1, 0, 0));
  EXPECT_EQ(kUnitY, Vector(0, 1, 0));
  EXPECT_EQ(kUnitZ, Vector(0, 0, 1));
}

}  // namespace
