// Sprite: a region of a texture with a pivot, shown at a size in canvas
// units (the region's pixels divided by pixelsPerUnit). Shared, immutable.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Vector3.h"
#include "engine/object/FieldTraits.h"
#include "engine/render/Texture.h"

namespace engine {

struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class Sprite {
 public:
  // The whole texture, pivot at the centre, one canvas unit per pixel.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<const Texture> texture,
                                             std::string name = {});
  // A region (clipped to the texture) with a pivot in 0..1, (0, 0) bottom left.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, RectInt region,
                                        Vector2 pivot, float pixelsPerUnit, std::string name);

  const std::shared_ptr<const Texture>& GetTexture() const { return texture_; }
  const RectInt& Region() const { return region_; }
  Vector2 Pivot() const { return pivot_; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  // Size in canvas units.
  Vector2 Size() const;
  const std::string& Name() const { return name_; }

 private:
  Sprite() = default;

  std::shared_ptr<const Texture> texture_;
  RectInt region_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 1;
  std::string name_;
};

// Sprite fields are set from data files by asset reference.
template <>
struct FieldTraits<std::shared_ptr<const Sprite>> : AssetFieldTraits<Sprite> {};

}  // namespace engine
