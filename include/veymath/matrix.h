#pragma once

// 3 x 3 and 4 x 4 float matrices, stored column by column and applied to column vectors.

#include "veymath/quaternion.h"
#include "veymath/vector.h"

struct Matrix {
  // Element 3 * column + row.
  float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};

struct Matrix4x4 {
  // Element 4 * column + row; a transform keeps its translation in 12, 13, 14.
  float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  // The rotation of q with the translation in elements 12 to 14 and 1 in element 15.
  void SetPositionOrientation(const Vector& position, const Quaternion& q);

  // out may be the same object as the input.
  static void Transposed(Matrix4x4& out, const Matrix4x4& matrix);
  // Elements 0-2, 4-6 and 8-10 of the 4 x 4 matrix.
  static void UpperLeft3x3(Matrix& out, const Matrix4x4& matrix);
};

Vector MatrixTimesVector(const Matrix& matrix, const Vector& v);

// A 4 x 4 whose upper 3 x 3 is the transpose of the matrix. Returns one static result,
// overwritten by the next call; copy it at once.
const Matrix4x4& MakeMatrix4x4FromMatrix(const Matrix& matrix);

Vector4& Matrix4x4TimesVector4(Vector4& out, const Matrix4x4& matrix, const Vector4& v);
Vector4 Matrix4x4TimesVector4(const Matrix4x4& matrix, const Vector4& v);

// The first three components of matrix * (p, 1).
Vector Matrix4x4TransformPoint(const Matrix4x4& matrix, const Vector& p);

// out = a * b (b applies first); out may be a or b.
Matrix4x4& MultiplyMatrix4x4(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);
Matrix4x4 MultiplyMatrix4x4(const Matrix4x4& a, const Matrix4x4& b);
