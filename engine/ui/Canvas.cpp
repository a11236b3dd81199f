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

bool HasLiveCanvasAbove(const SceneObject& object) {
  for (const SceneObject* o = object.Parent(); o; o = o->Parent())
    if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return true;
  return false;
}
}  // namespace

void Canvas::OnCreate() {
  joinOrder_ = nextJoinOrder++;
  Owner().EnsureRectTransform();
  ApplyReferenceSize();
}

std::vector<Canvas*> Canvas::InDrawOrder(const World& world) {
  std::vector<Canvas*> out;
  for (Canvas* c : world.FindAll<Canvas>(false))
    if (c->IsActiveAndEnabled() && !HasLiveCanvasAbove(c->Owner())) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->joinOrder_ < b->joinOrder_;
  });
  return out;
}

Canvas* Canvas::Of(const SceneObject& object) {
  Canvas* found = nullptr;
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) found = c;
  return found;
}

RectTransform* Canvas::Root() const { return Owner().GetRectTransform(); }

void Canvas::ApplyReferenceSize() {
  RectTransform* rt = Root();
  if (!rt) return;
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = {Letterbox::kReferenceWidth, Letterbox::kReferenceHeight};
}

Matrix4 Canvas::WorldToCanvas() const { return GetTransform().WorldToLocal(); }

}  // namespace engine
