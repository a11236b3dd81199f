/*
 * Turns a sprite, or a plain colour when there is none, into UI triangles. Draw has BuildMesh
 * produce the geometry in local space and hands it to Emit with the texture chosen by DrawTexture.
 * BuildMesh first shrinks the rectangle to keep the picture's proportions, then cuts it down to
 * the filled part. Texture coordinates follow from a point's place in the uncut rectangle, so a
 * partial fill crops the picture instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/object/RectTransform.h"

namespace engine {

namespace {

// Texture coordinates of the sprite's region: left, right, top row, bottom row.
struct UvBox {
  float left = 0, right = 1, top = 0, bottom = 1;
};

// A region at y 10, 20 high, in a texture 100 high gives top 0.7 and bottom 0.9. Without a sprite
// or texture the box stays at the full 0..1.
UvBox SpriteUvs(const Sprite* sprite) {
  UvBox uv;
  if (!sprite || !sprite->GetTexture()) return uv;
  const Texture& t = *sprite->GetTexture();
  const RectInt& reg = sprite->Region();
  uv.left = static_cast<float>(reg.x) / t.Width();
  uv.right = static_cast<float>(reg.x + reg.width) / t.Width();
  // Regions count from the bottom; texture rows from the top.
  uv.top = static_cast<float>(t.Height() - reg.y - reg.height) / t.Height();
  uv.bottom = static_cast<float>(t.Height() - reg.y) / t.Height();
  return uv;
}

// Start angles in degrees (0 = right, counter-clockwise) of Origin360.
constexpr float kRadialStart[4] = {-90, 0, 90, 180};

void AddRadialFan(UiMesh& mesh, const Rect& r, float amount, int origin, bool clockwise,
                  const auto& vertexAt) {
  // The origin is a plain int field, so it is clamped before it indexes the four entries.
  const float start = kRadialStart[std::clamp(origin, 0, 3)];
  const float sweep = amount * 360;
  // The fan's rim runs along the rectangle, so it needs a point at every
  // corner it passes (corners sit at 45 + 90k degrees of the unit square).
  std::vector<float> angles{start};
  if (clockwise) {
    // Starts at the nearest corner on the way round. From -90 with half a turn, the angles become
    // -90, -135, -225 and -270.
    for (float c = std::floor((start - 45) / 90) * 90 + 45; c > start - sweep; c -= 90)
      if (c < start) angles.push_back(c);
    angles.push_back(start - sweep);
  } else {
    // The same walk upwards: from 0 with a quarter turn, the angles are 0, 45 and 90.
    for (float c = std::ceil((start - 45) / 90) * 90 + 45; c < start + sweep; c += 90)
      if (c > start) angles.push_back(c);
    angles.push_back(start + sweep);
  }
  const Vector2 centre = r.Center();
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(vertexAt(centre.x, centre.y));
  for (float degrees : angles) {
    const float rad = degrees * std::numbers::pi_v<float> / 180;
    const float dx = std::cos(rad), dy = std::sin(rad);
    // Stretches the direction until its longer component is 1, which puts it on the edge of the
    // unit square; at 45 degrees it reaches (1, 1), the corner itself.
    const float k = 1 / std::max(std::abs(dx), std::abs(dy));
    mesh.vertices.push_back(
        vertexAt(centre.x + dx * k * r.width / 2, centre.y + dy * k * r.height / 2));
  }
  // The centre is vertex `base` and the rim follows it, so n angles give n - 1 triangles.
  for (std::uint32_t i = 1; i < angles.size(); ++i) {
    mesh.indices.push_back(base);
    mesh.indices.push_back(base + i);
    mesh.indices.push_back(base + i + 1);
  }
}

}  // namespace

// The field is public and registered, so it can be written without SetFillAmount; it is therefore
// clamped again on reading, and NaN or infinity counts as 0.
float Image::FillAmount() const {
  return std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
}

void Image::SetFillAmount(float amount) {
  fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

std::shared_ptr<const Texture> Image::DrawTexture() const {
  if (!sprite || !sprite->GetTexture()) return nullptr;
  const std::shared_ptr<const Texture>& texture = sprite->GetTexture();
  // A picture uploaded in colour before it was first asked for grey has let
  // its pixels go; it stays in colour rather than vanish.
  if (material == ImageMaterial::Greyscale)
    if (auto grey = texture->Greyscale()) return grey;
  return texture;
}

void Image::BuildMesh(UiMesh& mesh) const {
  const RectTransform* rt = GetRectTransform();
  if (!rt) return;
  Rect r = rt->LocalRect();
  // Written as negated tests so that a NaN size is turned away too; vertexAt divides by both.
  if (!(r.width > 0) || !(r.height > 0)) return;
  if (preserveAspect && sprite) {
    const Vector2 s = sprite->Size();
    if (s.x > 0 && s.y > 0) {
      // The smaller ratio fits both axes: a 100 x 50 sprite in a 200 x 200 rectangle gets k = 2
      // and becomes 200 x 100, centred.
      const float k = std::min(r.width / s.x, r.height / s.y);
      const Vector2 c = r.Center();
      r = {c.x - s.x * k / 2, c.y - s.y * k / 2, s.x * k, s.y * k};
    }
  }
  const UvBox uv = SpriteUvs(sprite.get());
  auto vertexAt = [&](float x, float y) {
    const float tx = (x - r.x) / r.width, ty = (y - r.y) / r.height;
    return UiVertex{{x, y},
                    {uv.left + (uv.right - uv.left) * tx, uv.bottom + (uv.top - uv.bottom) * ty}};
  };
  auto addBox = [&](float x0, float y0, float x1, float y1) {
    const UiVertex q[4] = {vertexAt(x0, y0), vertexAt(x0, y1), vertexAt(x1, y1), vertexAt(x1, y0)};
    mesh.AddQuad(q);
  };

  if (type == ImageType::Simple) {
    addBox(r.x, r.y, r.Right(), r.Top());
    return;
  }
  const float amount = FillAmount();
  if (amount <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // Any origin other than Right fills from the left.
      if (fillOrigin == static_cast<int>(OriginHorizontal::Right))
        addBox(r.Right() - r.width * amount, r.y, r.Right(), r.Top());
      else
        addBox(r.x, r.y, r.x + r.width * amount, r.Top());
      break;
    case FillMethod::Vertical:
      if (fillOrigin == static_cast<int>(OriginVertical::Top))
        addBox(r.x, r.Top() - r.height * amount, r.Right(), r.Top());
      else
        addBox(r.x, r.y, r.Right(), r.y + r.height * amount);
      break;
    case FillMethod::Radial360:
      AddRadialFan(mesh, r, amount, fillOrigin, fillClockwise, vertexAt);
      break;
  }
}

void Image::Draw(const UiDrawContext& context) const {
  if (color.a * context.alpha <= 0) return;
  UiMesh mesh;
  BuildMesh(mesh);
  Emit(mesh, DrawTexture(), context);
}

}  // namespace engine
