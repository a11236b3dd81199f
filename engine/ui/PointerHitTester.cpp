/*
 * Lists the objects under a screen point, topmost first. The point is converted to canvas units
 * once; each canvas is then walked from its root, carrying the matrix from the current object to
 * the canvas. Box hit areas in the world are tested at the same point seen through the main
 * camera, and come after all UI hits. Topmost simply takes the front of that list.
 */
#include "engine/ui/PointerHitTester.h"

#include <algorithm>

#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

struct UiWalk {
  Vector2 point;  // canvas units
  std::vector<const SceneObject*> viewports;
  std::vector<SceneObject*> hits;  // hierarchy order

  // Records a parent before its children, which is drawing order. An early return drops the whole
  // subtree, so an inactive object or a group that does not block raycasts hides everything below
  // it.
  void Visit(SceneObject& object, const Matrix4& toCanvas) {
    if (!object.ActiveSelf() || object.IsDestroyPending()) return;
    for (const CanvasGroup* g : object.GetComponents<CanvasGroup>())
      if (g->IsActiveAndEnabled() && !g->blocksRaycasts) return;
    const RectTransform* rt = object.GetRectTransform();
    bool inside = false;
    if (rt) {
      // Through the inverse, so rotated and scaled elements hit where they show.
      const Vector3 local = toCanvas.AffineInverse().TransformPoint({point.x, point.y, 0});
      inside = rt->LocalRect().Contains({local.x, local.y});
    }
    // One graphic that takes raycasts is enough; the break keeps the object from being listed
    // twice.
    if (inside)
      for (const Graphic* g : object.GetComponents<Graphic>())
        if (g->IsActiveAndEnabled() && g->raycastTarget) {
          hits.push_back(&object);
          break;
        }
    // Only a viewport cuts off its children. Elsewhere the walk goes on even when the point misses
    // the parent, as children may reach outside its rectangle.
    if (!inside && std::find(viewports.begin(), viewports.end(), &object) != viewports.end())
      return;  // clipped away
    for (const auto& child : object.Children())
      Visit(*child, toCanvas * child->GetTransform().LocalMatrix());
  }
};

int SortingOrderOf(const SceneObject& object) {
  const SpriteRenderer* r = object.GetComponent<SpriteRenderer>();
  return r ? r->sortingOrder : 0;
}

}  // namespace

std::vector<SceneObject*> PointerHitTester::RaycastAll(const World& world, Vector2 screen,
                                                       const Letterbox& letterbox) {
  std::vector<SceneObject*> out;
  const Vector2 point = letterbox.ScreenToCanvas(screen);
  std::vector<Canvas*> canvases = Canvas::InDrawOrder(world);
  // Both levels run backwards to put the top first: if A holds B and then C and all are hit, the
  // walk records A, B, C and the output gets C, B, A.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    UiWalk walk{point, ScrollRect::ClippingViewports((*it)->Owner()), {}};
    // The identity makes the root's own space the canvas space, so the root's own transform plays
    // no part.
    walk.Visit((*it)->Owner(), Matrix4::Identity());
    out.insert(out.end(), walk.hits.rbegin(), walk.hits.rend());
  }

  const Camera* camera = Camera::Main(world);
  if (!camera) return out;
  const Vector3 worldPoint = camera->CanvasToWorld(point);
  std::vector<SceneObject*> worldHits;
  for (BoxHitArea* area : world.FindAll<BoxHitArea>(false)) {
    if (!area->IsActiveAndEnabled()) continue;
    const Vector3 local = area->GetTransform().WorldToLocal().TransformPoint(worldPoint);
    if (area->Contains({local.x, local.y})) worldHits.push_back(&area->Owner());
  }
  // Drawn last is on top: higher sorting order, then later in the world.
  std::reverse(worldHits.begin(), worldHits.end());
  // The sort must be stable to keep the reversed order among equals: a, b, c with orders 5, 0, 5
  // are reversed to c, b, a and end as c, a, b.
  std::stable_sort(worldHits.begin(), worldHits.end(),
                   [](const SceneObject* a, const SceneObject* b) {
                     return SortingOrderOf(*a) > SortingOrderOf(*b);
                   });
  out.insert(out.end(), worldHits.begin(), worldHits.end());
  return out;
}

SceneObject* PointerHitTester::Topmost(const World& world, Vector2 screen,
                                       const Letterbox& letterbox) {
  const std::vector<SceneObject*> all = RaycastAll(world, screen, letterbox);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine
