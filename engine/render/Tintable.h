// Tintable and SpriteHolder: what an animation clip may change on a
// component beyond the transform — its tint colour and its sprite. Renderers
// and UI images implement them; clips find the first component that does.
// Header only.
#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/render/Sprite.h"

namespace engine {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual Color GetTint() const = 0;
  virtual void SetTint(Color tint) = 0;
};

class SpriteHolder {
 public:
  virtual ~SpriteHolder() = default;
  virtual std::shared_ptr<const Sprite> GetHeldSprite() const = 0;
  virtual void SetHeldSprite(std::shared_ptr<const Sprite> sprite) = 0;
};

}  // namespace engine
