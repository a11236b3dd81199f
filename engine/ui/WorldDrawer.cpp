/*
 * Goes through the shared draw order from bottom to top and adds each entry to the draw list: a
 * canvas is handed whole to CanvasDrawer, a world sprite goes through the main camera. Entries
 * must be added as they come, because their sequence carries the order.
 */
#include "engine/ui/WorldDrawer.h"

#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SpriteDrawer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/detail/CanvasDrawer.h"
#include "engine/ui/detail/DrawOrder.h"

namespace engine {

void WorldDrawer::Build(const World& world, const Letterbox& letterbox, DrawList& out) {
  const Camera* camera = Camera::Main(world);
  const Matrix4 worldToCanvas = camera ? camera->WorldToCanvasMatrix() : Matrix4::Identity();
  FontLibrary* fonts = world.Services().Find<FontLibrary>();
  for (const DrawOrder::Entry& e : DrawOrder::ForDrawing(world)) {
    if (e.canvas) {
      CanvasDrawer::Draw(*e.canvas, letterbox, fonts, out);
    } else if (e.sprite && camera) {
      // Read right to left: sprite space to world, then world to canvas units.
      const Matrix4 toCanvas = worldToCanvas * e.sprite->GetTransform().LocalToWorld();
      SpriteDrawer::Draw(*e.sprite, toCanvas, 1, letterbox, out);
    }
  }
}

}  // namespace engine
