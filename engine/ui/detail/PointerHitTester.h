// PointerHitTester: what lies under a screen point, topmost first, in the
// draw order turned round (DrawOrder.h): inside a canvas, UI graphics with
// raycastTarget and objects with a BoxHitArea, the later in hierarchy order
// first (subtrees of canvas groups that stop blocking are skipped, scroll
// viewports clip); world objects with a BoxHitArea through the main camera.
#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/render/Letterbox.h"

namespace engine {

class SceneObject;
class World;

class PointerHitTester {
 public:
  static std::vector<SceneObject*> RaycastAll(const World& world, Vector2 screen,
                                              const Letterbox& letterbox);
  // The topmost object under the point; none when there is nothing.
  static SceneObject* Topmost(const World& world, Vector2 screen, const Letterbox& letterbox);
};

}  // namespace engine
