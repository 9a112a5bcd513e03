/*
 * Checks matrices stored column by column in a flat array: element i of a 4x4 sits in column i / 4
 * and row i % 4, and a 3x3 does the same with 3. Inputs hold consecutive numbers, so a swapped row
 * and column shows up as a wrong value. Whole-number results are compared exactly; the rotation
 * case involves a square root and needs a tolerance.
 */
#include "veymath/matrix.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

Matrix4x4 Sequence4x4(float first) {
  Matrix4x4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = first + static_cast<float>(i);
  return m;
}

TEST(MatrixTest, ThreeByThreeTimesVectorReadsColumns) {
  Matrix m;
  for (int i = 0; i < 9; ++i) m.m[i] = static_cast<float>(i + 1);  // columns (1 2 3) (4 5 6) (7 8 9)
  const Vector r = MatrixTimesVector(m, Vector(1, 10, 100));
  EXPECT_EQ(r, Vector(1 + 40 + 700, 2 + 50 + 800, 3 + 60 + 900));
}

TEST(MatrixTest, MakeMatrix4x4FromMatrixTransposes) {
  Matrix m;
  for (int i = 0; i < 9; ++i) m.m[i] = static_cast<float>(i + 1);
  const float expected[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
  const Matrix4x4& r = MakeMatrix4x4FromMatrix(m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.m[i], expected[i]) << i;
  // r refers to the shared result, so its elements are checked before this second call can change
  // them.
  EXPECT_EQ(&MakeMatrix4x4FromMatrix(Matrix()), &r);  // one static result
}

TEST(MatrixTest, ProductsTransposeAndUpperLeft) {
  const Matrix4x4 a = Sequence4x4(1.0f);
  const Matrix4x4 b = Sequence4x4(17.0f);
  // Column j of a * b is a applied to column j of b; worked out by hand for two elements.
  const Matrix4x4 p = MultiplyMatrix4x4(a, b);
  // Element 0: row 0 of a (1 5 9 13) . column 0 of b (17 18 19 20).
  EXPECT_EQ(p.m[0], 1 * 17 + 5 * 18 + 9 * 19 + 13 * 20);
  // Element 13 (column 3, row 1): row 1 of a (2 6 10 14) . column 3 of b (29 30 31 32).
  EXPECT_EQ(p.m[13], 2 * 29 + 6 * 30 + 10 * 31 + 14 * 32);
  // Output and left operand are one object here, so the product must not read elements it has
  // already overwritten.
  Matrix4x4 inPlace = a;
  MultiplyMatrix4x4(inPlace, inPlace, b);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace.m[i], p.m[i]);

  Matrix4x4 t;
  Matrix4x4::Transposed(t, a);
  EXPECT_EQ(t.m[1], 5.0f);
  EXPECT_EQ(t.m[4], 2.0f);
  EXPECT_EQ(t.m[12], 4.0f);
  EXPECT_EQ(t.m[15], 16.0f);

  Matrix upper;
  // Drops every fourth element and the last column, keeping indices 0-2, 4-6 and 8-10.
  Matrix4x4::UpperLeft3x3(upper, a);
  const float expected[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(upper.m[i], expected[i]);

  const Vector4 v = Matrix4x4TimesVector4(a, Vector4(1, 0, 0, 2));
  EXPECT_EQ(v, Vector4(1 + 26, 2 + 28, 3 + 30, 4 + 32));
  const Matrix copy = upper;
  EXPECT_EQ(copy.m[8], 11.0f);
}

TEST(MatrixTest, PositionOrientationTransform) {
  const float h = std::sqrt(0.5f);
  // Starts from 100 to 115 so that an element SetPositionOrientation failed to write would stand
  // out.
  Matrix4x4 m = Sequence4x4(100.0f);
  m.SetPositionOrientation(Vector(1, 2, 3), Quaternion(h, 0, 0, h));  // +90 degrees about Z
  const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << i;
  // The turn takes (1, 0, 0) to (0, 1, 0), and adding the position gives (1, 3, 3).
  const Vector p = Matrix4x4TransformPoint(m, Vector(1, 0, 0));
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.y, 3.0f, 1e-6f);
  EXPECT_NEAR(p.z, 3.0f, 1e-6f);
}

}  // namespace
