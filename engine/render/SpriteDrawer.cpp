/*
 * Turns a sprite into one textured quad: corners are laid out around the pivot, taken through the
 * matrix to canvas units and through the letterbox to pixels, then paired with texture coordinates
 * in the same order.
 */
#include "engine/render/SpriteDrawer.h"

#include <utility>

#include "engine/render/SpriteRenderer.h"

namespace engine {

bool SpriteDrawer::IsVisible(const SpriteRenderer& r) {
  return r.IsActiveAndEnabled() && r.sprite && r.sprite->GetTexture() && r.color.a > 0;
}

void SpriteDrawer::Draw(const SpriteRenderer& r, const Matrix4& toCanvas, float alpha,
                        const Letterbox& letterbox, DrawList& out) {
  if (!IsVisible(r) || !(alpha > 0)) return;
  const Sprite& s = *r.sprite;
  const Vector2 size = s.Size();
  const Vector2 pivot = s.Pivot();
  // Corners in the object's space: top left, top right, bottom right, bottom left.
  const float left = -pivot.x * size.x, right = left + size.x;
  // The pivot lands on the origin: pivot (0.5, 0) and size 100 x 40 give x from -50 to 50 and y
  // from 0 to 40.
  const float bottom = -pivot.y * size.y, top = bottom + size.y;
  const Vector3 local[4] = {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
  Vector2 corners[4];
  for (int i = 0; i < 4; ++i) {
    const Vector3 c = toCanvas.TransformPoint(local[i]);
    corners[i] = letterbox.CanvasToScreen({c.x, c.y});
  }

  const Texture& t = *s.GetTexture();
  const RectInt& reg = s.Region();
  float u0 = static_cast<float>(reg.x) / t.Width();
  float u1 = static_cast<float>(reg.x + reg.width) / t.Width();
  // Regions count from the bottom; texture rows from the top.
  float v0 = static_cast<float>(t.Height() - reg.y - reg.height) / t.Height();
  // In a texture 100 high, a region with y = 10 and height 20 spans v from 0.7 to 0.9.
  float v1 = static_cast<float>(t.Height() - reg.y) / t.Height();
  // Only the texture coordinates swap, so a flipped sprite keeps its place on screen even with an
  // off-centre pivot.
  if (r.flipX) std::swap(u0, u1);
  if (r.flipY) std::swap(v0, v1);
  const Vector2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  Color c = r.color;
  c.a *= alpha;
  out.AddQuad(s.GetTexture(), corners, uvs, c);
}

}  // namespace engine
