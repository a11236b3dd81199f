// WorldDrawer: adds the world's sprites and canvases to a draw list in the
// one draw order (DrawOrder.h): world sprites through the main camera (none
// without one), canvases through the frame's letterbox.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"

namespace engine {

class World;

class WorldDrawer {
 public:
  static void Build(const World& world, const Letterbox& letterbox, DrawList& out);
};

}  // namespace engine
