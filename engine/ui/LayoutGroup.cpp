/*
 * Supplies the steps the concrete layout groups share: choosing children, measuring them and the
 * padded area, and writing positions back. FitToContent asks the derived class for its ContentSize
 * but moves no child. InnerRect reads the current size, so children placed before a fit that
 * changes it are aligned to the old rectangle.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/LayoutElement.h"

namespace engine {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (const auto& child : Owner().Children()) {
    if (!child->ActiveSelf() || child->IsDestroyPending()) continue;
    RectTransform* rt = child->GetRectTransform();
    if (!rt) continue;
    const LayoutElement* e = child->GetComponent<LayoutElement>();
    // A disabled LayoutElement counts as absent, here and in ChildSize.
    if (e && e->IsEnabled() && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

Rect LayoutGroup::InnerRect() const {
  const RectTransform* rt = Owner().GetRectTransform();
  if (!rt) return {};
  const Rect r = rt->LocalRect();
  // Nothing is clamped: padding larger than the rectangle gives a negative size.
  return {r.x + paddingLeft, r.y + paddingBottom, r.width - paddingLeft - paddingRight,
          r.height - paddingTop - paddingBottom};
}

Vector2 LayoutGroup::ChildSize(const RectTransform& child) {
  Vector2 size = child.Size();
  if (const LayoutElement* e = child.Owner().GetComponent<LayoutElement>(); e && e->IsEnabled()) {
    if (e->preferredWidth >= 0) size.x = e->preferredWidth;
    if (e->preferredHeight >= 0) size.y = e->preferredHeight;
  }
  return size;
}

void LayoutGroup::Place(RectTransform& child, Vector2 bottomLeft, Vector2 size) {
  if (child.Size() != size) child.SetSize(size);
  const Vector3 p = child.LocalPosition();
  // The position is that of the pivot: a child 100 wide with pivot 0.5 and its left edge at 20
  // goes to x 70. Depth is kept.
  child.SetLocalPosition(
      {bottomLeft.x + child.pivot.x * size.x, bottomLeft.y + child.pivot.y * size.y, p.z});
}

void LayoutGroup::FitToContent() {
  if (!fitWidth && !fitHeight) return;
  RectTransform* rt = Owner().GetRectTransform();
  if (!rt) return;
  const Vector2 content = ContentSize();
  Vector2 size = rt->Size();
  if (fitWidth) size.x = content.x;
  if (fitHeight) size.y = content.y;
  if (size != rt->Size()) rt->SetSize(size);
}

}  // namespace engine
