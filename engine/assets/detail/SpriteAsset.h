// SpriteAsset: a picture from a bundle as a Sprite over the whole decoded
// texture (pivot at the centre, one canvas unit per pixel).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteAsset : public Asset {
 public:
  SpriteAsset(std::string name, std::string path, std::shared_ptr<Sprite> sprite)
      : Asset(AssetKind::Sprite, std::move(name), std::move(path)), sprite_(std::move(sprite)) {}

  const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }

 private:
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace engine
