/*
 * Flattens what a layout pass depends on into 32-bit words, so that comparing two vectors tells
 * whether anything changed. Capture rebuilds the list of watched components when it is stale and
 * stores their words; Changed reads the same list into a second buffer and compares. Both go
 * through Read, so a word at a given index means the same thing in each. The list holds raw
 * pointers, which is why the world and hierarchy version are checked before any of them is
 * followed.
 */
#include "engine/ui/LayoutInputs.h"

#include <bit>

#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

// Compares by bits, not by value: a NaN field equals itself and does not force a pass each frame,
// while 0 turning into -0 merely costs one extra pass.
void Put(std::vector<std::uint32_t>& out, float v) {
  out.push_back(std::bit_cast<std::uint32_t>(v));
}
void Put(std::vector<std::uint32_t>& out, int v) { out.push_back(static_cast<std::uint32_t>(v)); }
void Put(std::vector<std::uint32_t>& out, bool v) { out.push_back(v ? 1 : 0); }
void Put(std::vector<std::uint32_t>& out, Vector2 v) {
  Put(out, v.x);
  Put(out, v.y);
}
void Put(std::vector<std::uint32_t>& out, Vector3 v) {
  Put(out, v.x);
  Put(out, v.y);
  Put(out, v.z);
}
// Takes two words whatever the pointer size. Widening to 64 bits first keeps the shift by 32
// defined where pointers have only 32 bits.
void Put(std::vector<std::uint32_t>& out, const void* p) {
  const auto bits = reinterpret_cast<std::uintptr_t>(p);
  out.push_back(static_cast<std::uint32_t>(bits));
  out.push_back(static_cast<std::uint32_t>(static_cast<std::uint64_t>(bits) >> 32));
}
template <class E>
void PutEnum(std::vector<std::uint32_t>& out, E e) {
  Put(out, static_cast<int>(e));
}

// Both flags: groups and views count only when live, an element whenever enabled.
void PutFlags(std::vector<std::uint32_t>& out, const Component& c) {
  // A live component gives 3, one that is enabled on an object inactive in the hierarchy gives 2.
  out.push_back((c.IsActiveAndEnabled() ? 1u : 0u) | (c.IsEnabled() ? 2u : 0u));
}

// A group field that layout starts to use must be added here as well, or a change to it goes
// unnoticed. The const_casts below serve only the type test; nothing is written through them.
void PutGroup(std::vector<std::uint32_t>& out, const LayoutGroup& g) {
  Put(out, g.paddingLeft);
  Put(out, g.paddingRight);
  Put(out, g.paddingTop);
  Put(out, g.paddingBottom);
  PutEnum(out, g.childAlignment);
  Put(out, g.fitWidth);
  Put(out, g.fitHeight);
  if (const auto* l = ComponentCast<LinearLayoutGroup>(const_cast<LayoutGroup*>(&g))) {
    Put(out, l->spacing);
    Put(out, l->childForceExpandWidth);
    Put(out, l->childForceExpandHeight);
  }
  if (const auto* grid = ComponentCast<GridLayoutGroup>(const_cast<LayoutGroup*>(&g))) {
    Put(out, grid->cellSize);
    Put(out, grid->spacing);
    PutEnum(out, grid->startCorner);
    PutEnum(out, grid->constraint);
    Put(out, grid->constraintCount);
  }
}

// The targets go in as addresses, so pointing a view at another rectangle shows up as a change
// even if both have equal fields. Starting or ending a drag counts as a change too.
void PutScroll(std::vector<std::uint32_t>& out, const ScrollRect& s) {
  Put(out, static_cast<const void*>(s.content.Get()));
  Put(out, static_cast<const void*>(s.viewport.Get()));
  Put(out, s.horizontal);
  Put(out, s.vertical);
  PutEnum(out, s.movementType);
  Put(out, s.inertia);
  Put(out, s.decelerationRate);
  Put(out, s.IsDragging());
}

void PutPlacement(std::vector<std::uint32_t>& out, const Transform& t) {
  Put(out, t.LocalPosition());
  Put(out, t.LocalEulerAngles());
  Put(out, t.LocalScale());
  // The anchors and size are added only when this transform is itself the owner's RectTransform.
  if (const RectTransform* rt = t.Owner().GetRectTransform(); rt == &t) {
    Put(out, rt->anchorMin);
    Put(out, rt->anchorMax);
    Put(out, rt->pivot);
    Put(out, rt->sizeDelta);
  }
}

}  // namespace

// Begins with `t` itself. Groups under a common ancestor list that ancestor again each time; this
// costs a few words but does not alter the result of the comparison.
void LayoutInputs::WatchChain(const Transform* t) {
  // A rectangle's size and place follow its parents' up to the root.
  for (; t; t = t->Parent()) watched_.push_back({t, Kind::Placement});
}

void LayoutInputs::Watch(const World& world) {
  watched_.clear();
  // Every candidate on an active object, laid out or not: enabling a
  // component does not change the hierarchy version.
  for (const Canvas* c : world.FindAll<Canvas>(false)) {
    watched_.push_back({c, Kind::Canvas});
    watched_.push_back({&c->GetTransform(), Kind::Placement});
  }
  for (const LayoutGroup* g : world.FindAll<LayoutGroup>(false)) {
    watched_.push_back({g, Kind::Group});
    WatchChain(&g->GetTransform());
    // Only direct children are needed, since a group places no deeper ones; a nested group is
    // found by the outer loop in its own right.
    for (const auto& child : g->Owner().Children()) {
      watched_.push_back({&child->GetTransform(), Kind::Placement});
      if (const LayoutElement* e = child->GetComponent<LayoutElement>())
        watched_.push_back({e, Kind::Element});
    }
  }
  for (const ScrollRect* s : world.FindAll<ScrollRect>(false)) {
    watched_.push_back({s, Kind::Scroll});
    WatchChain(&s->GetTransform());
    // The content's bounds are its own rectangle.
    if (const RectTransform* c = s->content.Get()) WatchChain(c);
    if (const RectTransform* v = s->viewport.Get()) WatchChain(v);
  }
  // Has to come after the loops, because Targets reads the scroll views out of watched_.
  targets_ = Targets();
}

// Null targets are kept, so each view always fills two places and assigning a target later makes
// the lists differ.
std::vector<const void*> LayoutInputs::Targets() const {
  std::vector<const void*> out;
  for (const Watched& w : watched_) {
    if (w.kind != Kind::Scroll) continue;
    const auto& s = static_cast<const ScrollRect&>(*w.component);
    out.push_back(s.content.Get());
    out.push_back(s.viewport.Get());
  }
  return out;
}

// The casts are unchecked: the kind stored in Watch must match the component stored beside it.
void LayoutInputs::Read(std::vector<std::uint32_t>& out) const {
  out.clear();
  for (const Watched& w : watched_) {
    const Component& c = *w.component;
    switch (w.kind) {
      case Kind::Canvas: PutFlags(out, c); break;
      case Kind::Group:
        PutFlags(out, c);
        PutGroup(out, static_cast<const LayoutGroup&>(c));
        break;
      case Kind::Element: {
        PutFlags(out, c);
        const auto& e = static_cast<const LayoutElement&>(c);
        Put(out, e.ignoreLayout);
        Put(out, e.preferredWidth);
        Put(out, e.preferredHeight);
        break;
      }
      case Kind::Scroll:
        PutFlags(out, c);
        PutScroll(out, static_cast<const ScrollRect&>(c));
        break;
      case Kind::Placement: PutPlacement(out, static_cast<const Transform&>(c)); break;
    }
  }
}

// The order of the tests matters: Targets follows the watched pointers, so it may run only once
// the world and version are known to match. New targets need a new list because their parent
// chains are watched as well.
void LayoutInputs::Capture(const World& world) {
  // What is watched follows the hierarchy and the scroll views' targets.
  if (world_ != &world || version_ != world.HierarchyVersion() || watched_.empty() ||
      Targets() != targets_) {
    world_ = &world;
    version_ = world.HierarchyVersion();
    Watch(world);
  }
  Read(words_);
}

// Needs no test of the targets: the old ones are still on the list, and PutScroll's address words
// reveal a switch.
bool LayoutInputs::Changed(const World& world) const {
  if (world_ != &world || version_ != world.HierarchyVersion()) return true;
  Read(now_);
  return now_ != words_;
}

// version_ can stay as it is, since a null world_ matches no world and is enough to make Changed
// true.
void LayoutInputs::Clear() {
  world_ = nullptr;
  watched_.clear();
  targets_.clear();
  words_.clear();
}

}  // namespace engine
