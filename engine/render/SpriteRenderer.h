// SpriteRenderer: shows a sprite on a world object, tinted by a colour with
// alpha, drawn through the main camera in order of sortingOrder (then in the
// order the renderers joined the world), below every canvas.
#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/object/Component.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Component {
  ENGINE_COMPONENT(SpriteRenderer)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
  }

  std::shared_ptr<const Sprite> sprite;
  Color color = Color::White();
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
};

}  // namespace engine
