// SpriteDrawer: adds every visible SpriteRenderer of the world to a draw
// list, as seen by the main camera through the frame's letterbox.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"

namespace engine {

class World;

class SpriteDrawer {
 public:
  static void Build(const World& world, const Letterbox& letterbox, DrawList& out);
};

}  // namespace engine
