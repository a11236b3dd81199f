// SpriteRenderer: shows a sprite on an object, tinted by a colour with alpha.
// On a world object it is drawn through the main camera and sortingOrder
// places it among the other world sprites and the canvases (the draw order
// is told in engine/ui/DrawOrder.h); inside a canvas it is drawn in the
// canvas's hierarchy order and its sortingOrder is not used.
#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/object/Component.h"
#include "engine/render/Sprite.h"
#include "engine/render/Tintable.h"

namespace engine {

class SpriteRenderer : public Component, public Tintable, public SpriteHolder {
  ENGINE_COMPONENT(SpriteRenderer)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
  }

  // Animation clips tint and swap the sprite through these.
  Color GetTint() const override { return color; }
  void SetTint(Color c) override { color = c; }
  std::shared_ptr<const Sprite> GetHeldSprite() const override { return sprite; }
  void SetHeldSprite(std::shared_ptr<const Sprite> s) override { sprite = std::move(s); }

  std::shared_ptr<const Sprite> sprite;
  Color color = Color::White();
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
};

}  // namespace engine
