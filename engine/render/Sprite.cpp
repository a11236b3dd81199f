/*
 * Builds sprites whose region lies inside their texture and whose scale is positive, so that Size
 * and the drawing code can use both unchecked; a null texture gives a null sprite.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<const Texture> texture,
                                            std::string name) {
  if (!texture) return nullptr;
  const RectInt all{0, 0, texture->Width(), texture->Height()};
  // Has to come before the move below, which empties the texture pointer.
  if (name.empty()) name = texture->Name();
  return Create(std::move(texture), all, {0.5f, 0.5f}, 1, std::move(name));
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, RectInt region,
                                       Vector2 pivot, float pixelsPerUnit, std::string name) {
  if (!texture) return nullptr;
  std::shared_ptr<Sprite> s(new Sprite());
  region.x = std::clamp(region.x, 0, texture->Width());
  region.y = std::clamp(region.y, 0, texture->Height());
  // The limit depends on the x already clamped: x = 80 and width = 50 in a texture 100 wide leave
  // a width of 20.
  region.width = std::clamp(region.width, 0, texture->Width() - region.x);
  region.height = std::clamp(region.height, 0, texture->Height() - region.y);
  s->texture_ = std::move(texture);
  s->region_ = region;
  s->pivot_ = pivot;
  // Zero, negative and NaN all become 1, as Size divides by this.
  s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  s->name_ = std::move(name);
  return s;
}

Vector2 Sprite::Size() const {
  return {static_cast<float>(region_.width) / pixelsPerUnit_,
          static_cast<float>(region_.height) / pixelsPerUnit_};
}

}  // namespace engine
