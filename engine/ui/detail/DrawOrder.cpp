/*
 * Builds the bottom-first list that drawing and hit testing share the rules of: each builder
 * collects its world entries, then Merge appends the canvases and sorts by sortingOrder. Objects
 * on a canvas are left out of the world entries, because the entry of their canvas stands for
 * them.
 */
#include "engine/ui/detail/DrawOrder.h"

#include <algorithm>

#include "engine/object/World.h"
#include "engine/render/SpriteDrawer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// Canvases follow the world objects of the same order; both lists come in
// their own order already, which the stable sort keeps.
std::vector<DrawOrder::Entry> Merge(std::vector<DrawOrder::Entry> worldEntries,
                                    const World& world) {
  for (const Canvas* c : Canvas::InDrawOrder(world))
    worldEntries.push_back({c->sortingOrder, c, nullptr, nullptr});
  // Ties are settled by insertion: a sprite and a canvas both at order 5 keep the sprite first,
  // and so below, because the canvases were appended after it.
  std::stable_sort(worldEntries.begin(), worldEntries.end(),
                   [](const DrawOrder::Entry& a, const DrawOrder::Entry& b) {
                     return a.sortingOrder < b.sortingOrder;
                   });
  return worldEntries;
}

}  // namespace

std::vector<DrawOrder::Entry> DrawOrder::ForDrawing(const World& world) {
  std::vector<Entry> out;
  for (const SpriteRenderer* r : world.FindAll<SpriteRenderer>(false))
    if (SpriteDrawer::IsVisible(*r) && !Canvas::Of(r->Owner()))
      out.push_back({r->sortingOrder, nullptr, r, nullptr});
  return Merge(std::move(out), world);
}

std::vector<DrawOrder::Entry> DrawOrder::ForHits(const World& world) {
  std::vector<Entry> out;
  for (const BoxHitArea* area : world.FindAll<BoxHitArea>(false)) {
    if (!area->IsActiveAndEnabled() || Canvas::Of(area->Owner())) continue;
    const SpriteRenderer* r = area->Owner().GetComponent<SpriteRenderer>();
    out.push_back({r ? r->sortingOrder : 0, nullptr, nullptr, area});
  }
  return Merge(std::move(out), world);
}

}  // namespace engine
