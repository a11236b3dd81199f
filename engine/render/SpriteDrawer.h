// SpriteDrawer: adds one SpriteRenderer to a draw list, through a matrix
// from the object's space to canvas units and the frame's letterbox. A world
// object's matrix goes through the main camera; one on a canvas uses the
// canvas's own space. The order of renderers is decided by the caller.
#pragma once

#include "engine/base/Matrix4.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"

namespace engine {

class SpriteRenderer;

class SpriteDrawer {
 public:
  // True when the renderer is live and has something to show.
  static bool IsVisible(const SpriteRenderer& renderer);
  // `alpha` multiplies the renderer's colour (the canvas groups above it).
  static void Draw(const SpriteRenderer& renderer, const Matrix4& toCanvas, float alpha,
                   const Letterbox& letterbox, DrawList& out);
};

}  // namespace engine
