/*
 * Arranges children in equal cells, filling each row before the next. ContentSize and
 * PlaceChildren both take the column count from ColumnCount, so measuring and placing agree. In
 * Flexible mode that count depends on the group's current width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

int GridLayoutGroup::ColumnCount(int count) const {
  if (count <= 0) return 1;
  if (constraint == GridConstraint::FixedColumnCount) return std::max(1, constraintCount);
  const float step = cellSize.x + spacing.x;
  // Cells that take up no width would divide by zero below; the negated test also catches NaN.
  // Everything then goes in one row.
  if (!(step > 0)) return count;
  // The last column needs no gap after it, so one spacing is added to the width: 320 wide with
  // cells of 100 and gaps of 10 gives 330 / 110 = 3 columns.
  const float room = InnerRect().width + spacing.x;
  // The small addition keeps an exact fit from rounding down to one column fewer.
  const int fit = static_cast<int>(std::floor(room / step + 1e-4f));
  return std::clamp(fit, 1, count);
}

Vector2 GridLayoutGroup::ContentSize() const {
  const int n = static_cast<int>(LayoutChildren().size());
  const int cols = ColumnCount(n);
  // Rounds up: 7 children in 3 columns need 3 rows.
  const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  const int usedCols = std::min(cols, n);
  auto span = [](int cells, float cell, float gap) {
    return cells <= 0 ? 0.0f
                      : static_cast<float>(cells) * cell + static_cast<float>(cells - 1) * gap;
  };
  return {span(usedCols, cellSize.x, spacing.x) + paddingLeft + paddingRight,
          span(rows, cellSize.y, spacing.y) + paddingTop + paddingBottom};
}

void GridLayoutGroup::PlaceChildren() {
  const auto children = LayoutChildren();
  if (children.empty()) return;
  const int n = static_cast<int>(children.size());
  const int cols = ColumnCount(n);
  const int rows = (n + cols - 1) / cols;
  const int usedCols = std::min(cols, n);
  const float blockW =
      static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x;
  const float blockH =
      static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  const Rect inner = InnerRect();
  const float left = inner.x + (inner.width - blockW) * AlignmentX(childAlignment);
  const float top = inner.Top() - (inner.height - blockH) * (1 - AlignmentY(childAlignment));
  const bool fromRight =
      startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  const bool fromBottom =
      startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int col = i % cols, row = i / cols;
    // Mirrors within the used columns, so a short last row lines up on the right.
    if (fromRight) col = usedCols - 1 - col;
    if (fromBottom) row = rows - 1 - row;
    const float x = left + static_cast<float>(col) * (cellSize.x + spacing.x);
    const float y = top - static_cast<float>(row) * (cellSize.y + spacing.y) - cellSize.y;
    Place(*children[static_cast<std::size_t>(i)], {x, y}, cellSize);
  }
}

}  // namespace engine
