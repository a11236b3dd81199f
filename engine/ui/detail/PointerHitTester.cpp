/*
 * Finds what a screen point touches by going through the hit order backwards, topmost entry first.
 * A canvas is walked from its root in hierarchy order and its hits are appended in reverse; a
 * world hit area is tested with the point taken through the main camera into its own space.
 * Topmost takes the first result of the same search, so the two answers agree.
 */
#include "engine/ui/detail/PointerHitTester.h"

#include <algorithm>

#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/detail/DrawOrder.h"

namespace engine {

namespace {

bool HitsGraphic(const SceneObject& object) {
  for (const Graphic* g : object.GetComponents<Graphic>())
    if (g->IsActiveAndEnabled() && g->raycastTarget) return true;
  return false;
}

bool HitsArea(const SceneObject& object, Vector2 local) {
  for (const BoxHitArea* a : object.GetComponents<BoxHitArea>())
    if (a->IsActiveAndEnabled() && a->Contains(local)) return true;
  return false;
}

struct UiWalk {
  Vector2 point;  // canvas units
  std::vector<const SceneObject*> viewports;
  std::vector<SceneObject*> hits;  // hierarchy order

  void Visit(SceneObject& object, const Matrix4& toCanvas) {
    if (!object.ActiveSelf() || object.IsDestroyPending()) return;
    // An enabled group that does not block hides its whole subtree from the pointer, even children
    // whose own groups do block.
    for (const CanvasGroup* g : object.GetComponents<CanvasGroup>())
      if (g->IsActiveAndEnabled() && !g->blocksRaycasts) return;
    // Through the inverse, so rotated and scaled elements hit where they show.
    const Vector3 p = toCanvas.AffineInverse().TransformPoint({point.x, point.y, 0});
    const Vector2 local{p.x, p.y};
    const RectTransform* rt = object.GetRectTransform();
    const bool inside = rt && rt->LocalRect().Contains(local);
    // A graphic is hit anywhere in the element's rectangle; a hit area decides by its own test, so
    // it also works on an object without a RectTransform.
    if ((inside && HitsGraphic(object)) || HitsArea(object, local)) hits.push_back(&object);
    // Outside a viewport its children cannot be hit, just as they are not drawn there. The object
    // itself was already tested above.
    if (!inside && std::find(viewports.begin(), viewports.end(), &object) != viewports.end())
      return;  // clipped away
    for (const auto& child : object.Children())
      Visit(*child, toCanvas * child->GetTransform().LocalMatrix());
  }
};

}  // namespace

std::vector<SceneObject*> PointerHitTester::RaycastAll(const World& world, Vector2 screen,
                                                       const Letterbox& letterbox) {
  std::vector<SceneObject*> out;
  const Vector2 point = letterbox.ScreenToCanvas(screen);
  const Camera* camera = Camera::Main(world);
  const Vector3 worldPoint = camera ? camera->CanvasToWorld(point) : Vector3{};
  const std::vector<DrawOrder::Entry> order = DrawOrder::ForHits(world);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (it->canvas) {
      SceneObject& root = it->canvas->Owner();
      UiWalk walk{point, ScrollRect::ClippingViewports(root), {}};
      walk.Visit(root, Matrix4::Identity());
      // Parents were collected before their children; reversed, a child comes ahead of the parent
      // it covers.
      out.insert(out.end(), walk.hits.rbegin(), walk.hits.rend());
    } else if (it->hitArea && camera) {
      const BoxHitArea& area = *it->hitArea;
      const Vector3 local = area.GetTransform().WorldToLocal().TransformPoint(worldPoint);
      if (area.Contains({local.x, local.y})) out.push_back(&area.Owner());
    }
  }
  return out;
}

SceneObject* PointerHitTester::Topmost(const World& world, Vector2 screen,
                                       const Letterbox& letterbox) {
  const std::vector<SceneObject*> all = RaycastAll(world, screen, letterbox);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine
