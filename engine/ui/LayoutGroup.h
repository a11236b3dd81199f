// LayoutGroup: the base of the layout groups — padding, where the block of
// children sits (childAlignment), and whether the group resizes itself to
// its content (fitWidth / fitHeight, for lists that grow in a scroll view).
// Groups place their active children that do not ignore layout, in sibling
// order, by setting their local position (and size where they control it).
#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Alignment.h"

namespace engine {

class LayoutGroup : public Component {
 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("paddingLeft", &LayoutGroup::paddingLeft)
        .Field("paddingRight", &LayoutGroup::paddingRight)
        .Field("paddingTop", &LayoutGroup::paddingTop)
        .Field("paddingBottom", &LayoutGroup::paddingBottom)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Field("fitWidth", &LayoutGroup::fitWidth)
        .Field("fitHeight", &LayoutGroup::fitHeight);
  }

  // The size the children need, padding included, at the current width.
  virtual Vector2 ContentSize() const = 0;
  // Places (and where the group controls it, sizes) the children.
  virtual void PlaceChildren() = 0;
  // Resizes the group's own rectangle to ContentSize on the fitted axes.
  void FitToContent();
  // The children laid out: active, not ignoring layout, in sibling order.
  std::vector<RectTransform*> LayoutChildren() const;

  float paddingLeft = 0;
  float paddingRight = 0;
  float paddingTop = 0;
  float paddingBottom = 0;
  Alignment childAlignment = Alignment::UpperLeft;
  bool fitWidth = false;
  bool fitHeight = false;

 protected:
  // The group's rectangle inside the padding, in its own space.
  Rect InnerRect() const;
  // A child's size: its preferred size where a LayoutElement gives one, else its own.
  static Vector2 ChildSize(const RectTransform& child);
  // Gives the child `size` and puts its rectangle's bottom left corner at
  // `bottomLeft` in the group's space.
  static void Place(RectTransform& child, Vector2 bottomLeft, Vector2 size);
};

}  // namespace engine
