// Matrix4: a column-vector affine 4x4 matrix for transform hierarchies.
// Rotations are Euler degrees applied about x, then y, then z.
#pragma once

#include "engine/base/Vector3.h"

namespace engine {

class Matrix4 {
 public:
  static Matrix4 Identity();
  // Translation * rotation * scale.
  static Matrix4 TRS(Vector3 position, Vector3 eulerDegrees, Vector3 scale);

  Matrix4 operator*(const Matrix4& other) const;
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
  // Inverse of an affine matrix; the identity when it is singular.
  Matrix4 AffineInverse() const;

  float m[4][4] = {};  // m[row][column]
};

}  // namespace engine
