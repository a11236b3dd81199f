#include "engine/render/SpriteDrawer.h"

#include <algorithm>
#include <vector>

#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void SpriteDrawer::Build(const World& world, const Letterbox& letterbox, DrawList& out) {
  const Camera* camera = Camera::Main(world);
  if (!camera) return;
  std::vector<const SpriteRenderer*> renderers;
  for (const SpriteRenderer* r : world.FindAll<SpriteRenderer>(false))
    if (r->IsActiveAndEnabled() && r->sprite && r->sprite->GetTexture() && r->color.a > 0)
      renderers.push_back(r);
  std::stable_sort(renderers.begin(), renderers.end(),
                   [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });

  for (const SpriteRenderer* r : renderers) {
    const Sprite& s = *r->sprite;
    const Vector2 size = s.Size();
    const Vector2 pivot = s.Pivot();
    // Corners in the object's space: top left, top right, bottom right, bottom left.
    const float left = -pivot.x * size.x, right = left + size.x;
    const float bottom = -pivot.y * size.y, top = bottom + size.y;
    const Matrix4 m = r->GetTransform().LocalToWorld();
    const Vector3 local[4] = {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
    Vector2 corners[4];
    for (int i = 0; i < 4; ++i)
      corners[i] = letterbox.CanvasToScreen(camera->WorldToCanvas(m.TransformPoint(local[i])));

    const Texture& t = *s.GetTexture();
    const RectInt& reg = s.Region();
    float u0 = static_cast<float>(reg.x) / t.Width();
    float u1 = static_cast<float>(reg.x + reg.width) / t.Width();
    // Regions count from the bottom; texture rows from the top.
    float v0 = static_cast<float>(t.Height() - reg.y - reg.height) / t.Height();
    float v1 = static_cast<float>(t.Height() - reg.y) / t.Height();
    if (r->flipX) std::swap(u0, u1);
    if (r->flipY) std::swap(v0, v1);
    const Vector2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    out.AddQuad(s.GetTexture(), corners, uvs, r->color);
  }
}

}  // namespace engine
