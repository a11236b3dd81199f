// CanvasDrawer: adds every canvas of the world to a draw list, through the
// frame's letterbox — after the sprites, so UI is always on top. Canvases
// go in drawing order; inside one, parents before children and siblings in
// order. Inactive objects, disabled graphics and invisible ones are skipped;
// scroll viewports clip their children.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"

namespace engine {

class World;

class CanvasDrawer {
 public:
  static void Build(const World& world, const Letterbox& letterbox, DrawList& out);
};

}  // namespace engine
