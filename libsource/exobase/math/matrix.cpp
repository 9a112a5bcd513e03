/*
 * Builds, transposes and multiplies 4x4 transforms and applies them to vectors. Elements are
 * stored column by column: row r of column c is m[4 * c + r], with the translation in m[12] to
 * m[14]. The 3x3 Matrix follows the same scheme with a stride of 3. Vectors stand as columns to
 * the right of the matrix.
 */
#include "veymath/matrix.h"

// The quaternion must have unit length, or the 3x3 part is no longer a pure rotation. A quarter
// turn about Z (w = z = 0.7071) gives m[0] = 0 and m[1] = 1, so +X maps to +Y.
void Matrix4x4::SetPositionOrientation(const Vector& position, const Quaternion& q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  // Column 0, 1 and 2 are the images of the unit axes.
  m[0] = 1.0f - 2.0f * (y * y + z * z);
  m[1] = 2.0f * (x * y + w * z);
  m[2] = 2.0f * (x * z - w * y);
  m[3] = 0.0f;
  m[4] = 2.0f * (x * y - w * z);
  m[5] = 1.0f - 2.0f * (x * x + z * z);
  m[6] = 2.0f * (y * z + w * x);
  m[7] = 0.0f;
  m[8] = 2.0f * (x * z + w * y);
  m[9] = 2.0f * (y * z - w * x);
  m[10] = 1.0f - 2.0f * (x * x + y * y);
  m[11] = 0.0f;
  m[12] = position.x;
  m[13] = position.y;
  m[14] = position.z;
  m[15] = 1.0f;
}

void Matrix4x4::Transposed(Matrix4x4& out, const Matrix4x4& matrix) {
  // Filled apart from out, so that out and matrix may be the same object.
  Matrix4x4 result;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) result.m[4 * row + column] = matrix.m[4 * column + row];
  }
  out = result;
}

void Matrix4x4::UpperLeft3x3(Matrix& out, const Matrix4x4& matrix) {
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) out.m[3 * column + row] = matrix.m[4 * column + row];
  }
}

Vector MatrixTimesVector(const Matrix& matrix, const Vector& v) {
  const float* m = matrix.m;
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

// Result column i is row i of the input, so the 3x3 part comes out transposed: result.m[1] is read
// from matrix.m[3]. The returned reference is to one static object that the next call overwrites;
// copy it to keep it.
const Matrix4x4& MakeMatrix4x4FromMatrix(const Matrix& matrix) {
  static Matrix4x4 result;
  for (float& element : result.m) element = 0.0f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) result.m[4 * i + j] = matrix.m[3 * j + i];
  }
  result.m[15] = 1.0f;
  return result;
}

Vector4& Matrix4x4TimesVector4(Vector4& out, const Matrix4x4& matrix, const Vector4& v) {
  const float* m = matrix.m;
  const Vector4 result(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                       m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                       m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                       m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
  out = result;
  return out;
}

Vector4 Matrix4x4TimesVector4(const Matrix4x4& matrix, const Vector4& v) {
  Vector4 result;
  return Matrix4x4TimesVector4(result, matrix, v);
}

// Takes w as 1 and ignores the bottom row, so there is no perspective divide.
Vector Matrix4x4TransformPoint(const Matrix4x4& matrix, const Vector& p) {
  const float* m = matrix.m;
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Matrix4x4& MultiplyMatrix4x4(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 result;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // Row of a times column of b: the product applies b to a vector first, then a.
      for (int k = 0; k < 4; ++k) sum += a.m[4 * k + row] * b.m[4 * column + k];
      result.m[4 * column + row] = sum;
    }
  }
  out = result;
  return out;
}

Matrix4x4 MultiplyMatrix4x4(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 result;
  return MultiplyMatrix4x4(result, a, b);
}
