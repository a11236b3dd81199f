/*
 * Gives a canvas root its fixed size without shifting the UI below it, and answers which canvases
 * are roots and in what order they go. Creation and resizing share one pattern: record the
 * anchored positions, change the root, write the positions back. The lookups climb the parent
 * chain and count only active, enabled canvases, so disabling an outer canvas component lets a
 * nested live one act as a root itself.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/base/Threading.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Letterbox.h"

namespace engine {

namespace {
// Only orders canvases against each other; shared by every world.
std::atomic<std::uint64_t> nextJoinOrder{1};

struct Placed {
  RectTransform* rect;
  Vector2 anchored;
};

// The UI objects below `object`, parents first, with their anchored positions.
void CollectPlaced(SceneObject& object, std::vector<Placed>& out) {
  // The descent goes on below a child without a RectTransform, so UI objects under a plain one are
  // recorded too.
  for (const auto& child : object.Children()) {
    if (RectTransform* rt = child->GetRectTransform()) out.push_back({rt, rt->AnchoredPosition()});
    CollectPlaced(*child, out);
  }
}

bool HasLiveCanvasAbove(const SceneObject& object) {
  for (const SceneObject* o = object.Parent(); o; o = o->Parent())
    if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return true;
  return false;
}
}  // namespace

void Canvas::OnCreate() {
  joinOrder_ = nextJoinOrder++;
  // Measured before the root becomes a UI object: until then a child's
  // anchored position is its plain local position.
  std::vector<Placed> placed;
  // If the root already has a RectTransform this list stays empty, and ApplyReferenceSize does the
  // preserving alone.
  if (!Root()) CollectPlaced(Owner(), placed);
  Owner().EnsureRectTransform();
  ApplyReferenceSize();
  for (const Placed& p : placed) p.rect->SetAnchoredPosition(p.anchored);
}

std::vector<Canvas*> Canvas::InDrawOrder(const World& world) {
  std::vector<Canvas*> out;
  for (Canvas* c : world.FindAll<Canvas>(false))
    if (c->IsActiveAndEnabled() && !HasLiveCanvasAbove(c->Owner())) out.push_back(c);
  // Sorting orders 5, 0, 0 with join numbers 1, 2, 3 come out as joins 2, 3, 1.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->joinOrder_ < b->joinOrder_;
  });
  return out;
}

Canvas* Canvas::Of(const SceneObject& object) {
  Canvas* found = nullptr;
  // The climb does not stop at the first match: each live canvas higher up replaces the last,
  // which leaves the outermost.
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) found = c;
  return found;
}

RectTransform* Canvas::Root() const { return Owner().GetRectTransform(); }

void Canvas::ApplyReferenceSize() {
  RectTransform* rt = Root();
  if (!rt) return;
  const Vector2 centre{0.5f, 0.5f};
  const Vector2 size{Letterbox::kReferenceWidth, Letterbox::kReferenceHeight};
  if (rt->anchorMin == centre && rt->anchorMax == centre && rt->pivot == centre &&
      rt->sizeDelta == size)
    return;  // the every-frame case
  // Must be read before the anchors, pivot and size change, or the old placement would be lost.
  std::vector<Placed> placed;
  CollectPlaced(Owner(), placed);
  rt->anchorMin = rt->anchorMax = rt->pivot = centre;
  rt->sizeDelta = size;
  for (const Placed& p : placed) p.rect->SetAnchoredPosition(p.anchored);
}

Matrix4 Canvas::WorldToCanvas() const { return GetTransform().WorldToLocal(); }

}  // namespace engine
