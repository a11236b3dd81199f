/*
 * Lays out each canvas in turn: its size is set first, then content sizes are gathered upwards,
 * positions are handed downwards, and scroll views are corrected last. Each step reads what the
 * previous one settled, so the order must stay.
 */
#include "engine/ui/UiLayout.h"

#include "engine/object/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

void FitPass(SceneObject& object) {
  if (!object.ActiveSelf()) return;
  // The children's sizes must be final before the group around them fits itself to them.
  for (const auto& child : object.Children()) FitPass(*child);
  for (LayoutGroup* g : object.GetComponents<LayoutGroup>())
    if (g->IsActiveAndEnabled()) g->FitToContent();
}

void PlacePass(SceneObject& object) {
  if (!object.ActiveSelf()) return;
  for (LayoutGroup* g : object.GetComponents<LayoutGroup>())
    if (g->IsActiveAndEnabled()) g->PlaceChildren();
  for (const auto& child : object.Children()) PlacePass(*child);
}

}  // namespace

void UiLayout::Update(World& world) {
  for (Canvas* canvas : Canvas::InDrawOrder(world)) {
    canvas->ApplyReferenceSize();
    FitPass(canvas->Owner());
    PlacePass(canvas->Owner());
    // A view being dragged is left out because its own OnDrag already clamps after each movement.
    for (ScrollRect* s : canvas->Owner().GetComponentsInChildren<ScrollRect>(false))
      if (s->IsActiveAndEnabled() && !s->IsDragging()) s->ClampContent();
  }
}

}  // namespace engine
