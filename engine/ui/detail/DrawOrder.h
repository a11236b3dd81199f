// DrawOrder: the one order in which the world is drawn and hit. Each canvas
// (with its whole tree) is one entry, and so is each sprite renderer or hit
// area of a world object on no canvas. Entries go by ascending sortingOrder;
// at equal order world objects lie below canvases, world objects among
// themselves in hierarchy order, canvases in the order they joined the
// world. Inside a canvas, hierarchy order: parents, then children in turn,
// sprite renderers and hit areas of its objects included.
#pragma once

#include <vector>

namespace engine {

class BoxHitArea;
class Canvas;
class SpriteRenderer;
class World;

class DrawOrder {
 public:
  struct Entry {
    int sortingOrder = 0;
    const Canvas* canvas = nullptr;          // a whole canvas tree
    const SpriteRenderer* sprite = nullptr;  // a world sprite (drawing only)
    const BoxHitArea* hitArea = nullptr;     // a world hit area (hits only)
  };

  // Canvases and visible world sprites, bottom first.
  static std::vector<Entry> ForDrawing(const World& world);
  // Canvases and live world hit areas, bottom first; a hit area takes the
  // sortingOrder of the sprite renderer on its object (0 without one).
  static std::vector<Entry> ForHits(const World& world);
};

}  // namespace engine
