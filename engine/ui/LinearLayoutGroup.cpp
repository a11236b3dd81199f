/*
 * Lays children out along one axis, with sizes split into a part along it and a part across it so
 * that rows and columns share the measuring code. ContentSize sums the first and takes the largest
 * of the second, ignoring forced expansion. PlaceChildren measures every child before placing the
 * first, since alignment needs the total length.
 */
#include "engine/ui/LinearLayoutGroup.h"

#include <algorithm>

namespace engine {

namespace {
// The axis the children follow, and the one across it.
float Along(Vector2 v, bool horizontal) { return horizontal ? v.x : v.y; }
float Across(Vector2 v, bool horizontal) { return horizontal ? v.y : v.x; }
}  // namespace

Vector2 LinearLayoutGroup::ContentSize() const {
  const auto children = LayoutChildren();
  float along = 0, across = 0;
  for (const RectTransform* c : children) {
    const Vector2 s = ChildSize(*c);
    along += Along(s, horizontal_);
    across = std::max(across, Across(s, horizontal_));
  }
  // The check also keeps the unsigned size() - 1 from wrapping round when there are no children.
  if (children.size() > 1) along += spacing * static_cast<float>(children.size() - 1);
  const float padX = paddingLeft + paddingRight, padY = paddingTop + paddingBottom;
  return horizontal_ ? Vector2{along + padX, across + padY} : Vector2{across + padX, along + padY};
}

void LinearLayoutGroup::PlaceChildren() {
  const auto children = LayoutChildren();
  if (children.empty()) return;
  const Rect inner = InnerRect();
  const auto n = static_cast<float>(children.size());
  const bool expandAlong = horizontal_ ? childForceExpandWidth : childForceExpandHeight;
  const bool expandAcross = horizontal_ ? childForceExpandHeight : childForceExpandWidth;
  const float innerAlong = horizontal_ ? inner.width : inner.height;
  const float innerAcross = horizontal_ ? inner.height : inner.width;

  std::vector<Vector2> sizes;
  float total = spacing * (n - 1);
  for (const RectTransform* c : children) {
    Vector2 s = ChildSize(*c);
    float a = Along(s, horizontal_), b = Across(s, horizontal_);
    // Equal shares of what the gaps leave: 320 with three children and spacing 10 gives 300 / 3 =
    // 100 each. Gaps wider than the group give 0, not a negative size.
    if (expandAlong) a = std::max(0.0f, (innerAlong - spacing * (n - 1)) / n);
    if (expandAcross) b = innerAcross;
    sizes.push_back(horizontal_ ? Vector2{a, b} : Vector2{b, a});
    total += a;
  }

  const float ax = AlignmentX(childAlignment), ay = AlignmentY(childAlignment);
  if (horizontal_) {
    // When the children are longer than the group the leftover is negative, so a factor of 0.5
    // lets them stick out equally at both ends.
    float x = inner.x + (inner.width - total) * ax;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Vector2 s = sizes[i];
      Place(*children[i], {x, inner.y + (inner.height - s.y) * ay}, s);
      x += s.x + spacing;
    }
  } else {
    // Top to bottom: the first child is the top one.
    float top = inner.Top() - (inner.height - total) * (1 - ay);
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Vector2 s = sizes[i];
      // Place wants the bottom edge, hence top - s.y. From top 200 with heights of 50 and spacing
      // 10, the children land at y 150 and 90.
      Place(*children[i], {inner.x + (inner.width - s.x) * ax, top - s.y}, s);
      top -= s.y + spacing;
    }
  }
}

}  // namespace engine
