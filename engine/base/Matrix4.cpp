/*
 * Builds, combines and inverts transforms for column vectors, with the translation in the last
 * column. In a product the right-hand matrix acts first, so a parent goes on the left of its
 * child. TransformPoint and AffineInverse ignore the bottom row, taking it to be 0, 0, 0, 1.
 */
#include "engine/base/Matrix4.h"

#include <cmath>
#include <numbers>

namespace engine {

Matrix4 Matrix4::Identity() {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

Matrix4 Matrix4::TRS(Vector3 p, Vector3 e, Vector3 s) {
  constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
  const float cx = std::cos(e.x * kRad), sx = std::sin(e.x * kRad);
  const float cy = std::cos(e.y * kRad), sy = std::sin(e.y * kRad);
  const float cz = std::cos(e.z * kRad), sz = std::sin(e.z * kRad);
  // R = Rz * Ry * Rx
  const float r[3][3] = {
      {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
      {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
      {-sy, cy * sx, cy * cx},
  };
  Matrix4 out;
  // Scaling the columns of R makes the scale act before the rotation. With scale x 2, 90 degrees
  // about z and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then
  // (5, 2, 0).
  const float sc[3] = {s.x, s.y, s.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j] * sc[j];
  out.m[0][3] = p.x;
  out.m[1][3] = p.y;
  out.m[2][3] = p.z;
  out.m[3][3] = 1;
  return out;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += m[i][k] * o.m[k][j];
      r.m[i][j] = v;
    }
  return r;
}

Vector3 Matrix4::TransformPoint(Vector3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Matrix4 Matrix4::AffineInverse() const {
  const float a = m[0][0], b = m[0][1], c = m[0][2];
  const float d = m[1][0], e = m[1][1], f = m[1][2];
  const float g = m[2][0], h = m[2][1], i = m[2][2];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A zero scale on one axis ends here, and so does a uniform scale below about 0.0001, as the
  // determinant is its cube.
  if (std::fabs(det) < 1e-12f) return Identity();
  const float inv = 1.0f / det;
  Matrix4 r;
  // The inverse is the transposed cofactor matrix divided by the determinant.
  r.m[0][0] = (e * i - f * h) * inv;
  r.m[0][1] = (c * h - b * i) * inv;
  r.m[0][2] = (b * f - c * e) * inv;
  r.m[1][0] = (f * g - d * i) * inv;
  r.m[1][1] = (a * i - c * g) * inv;
  r.m[1][2] = (c * d - a * f) * inv;
  r.m[2][0] = (d * h - e * g) * inv;
  r.m[2][1] = (b * g - a * h) * inv;
  r.m[2][2] = (a * e - b * d) * inv;
  // Undoing p' = A p + t needs -(inverse A) t, so the 3x3 part must be filled first. Scale 2 with
  // translation 6 inverts to scale 0.5 with translation -3.
  const Vector3 t = Translation();
  for (int row = 0; row < 3; ++row)
    r.m[row][3] = -(r.m[row][0] * t.x + r.m[row][1] * t.y + r.m[row][2] * t.z);
  r.m[3][3] = 1;
  return r;
}

}  // namespace engine
