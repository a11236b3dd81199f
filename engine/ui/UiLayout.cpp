#include "engine/ui/UiLayout.h"

#include "engine/object/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

// Laid out are the groups and scroll views on a canvas that is drawn.
bool OnDrawnCanvas(const Component& c) {
  return c.IsActiveAndEnabled() && Canvas::Of(c.Owner()) != nullptr;
}

}  // namespace

void UiLayout::Update(World& world) {
  for (Canvas* canvas : Canvas::InDrawOrder(world)) canvas->ApplyReferenceSize();
  // The world's list is in hierarchy order, parents first: fitting goes
  // backwards so children are measured before the groups that hold them,
  // placing forwards so a group is placed before it places its children.
  std::vector<LayoutGroup*> groups = world.FindAll<LayoutGroup>(false);
  std::erase_if(groups, [](const LayoutGroup* g) { return !OnDrawnCanvas(*g); });
  for (std::size_t end = groups.size(); end > 0;) {
    // Groups of one object keep their own order among themselves.
    std::size_t begin = end - 1;
    while (begin > 0 && &groups[begin - 1]->Owner() == &groups[end - 1]->Owner()) --begin;
    for (std::size_t i = begin; i < end; ++i) groups[i]->FitToContent();
    end = begin;
  }
  for (LayoutGroup* g : groups) g->PlaceChildren();
  for (ScrollRect* s : world.FindAll<ScrollRect>(false))
    if (OnDrawnCanvas(*s) && !s->IsDragging()) s->ClampContent();
}

}  // namespace engine
