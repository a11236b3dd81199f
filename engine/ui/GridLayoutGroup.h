// GridLayoutGroup: children in cells of `cellSize` (which they are given),
// row by row from `startCorner`, with as many columns as fit (Flexible) or
// exactly `constraintCount` columns (FixedColumnCount).
#pragma once

#include "engine/object/EnumNames.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };

template <>
struct EnumNames<GridCorner> {
  static std::vector<std::pair<std::string_view, GridCorner>> Entries() {
    return {
        {"UpperLeft", GridCorner::UpperLeft},
        {"UpperRight", GridCorner::UpperRight},
        {"LowerLeft", GridCorner::LowerLeft},
        {"LowerRight", GridCorner::LowerRight},
    };
  }
};
enum class GridConstraint { Flexible, FixedColumnCount };

template <>
struct EnumNames<GridConstraint> {
  static std::vector<std::pair<std::string_view, GridConstraint>> Entries() {
    return {
        {"Flexible", GridConstraint::Flexible},
        {"FixedColumnCount", GridConstraint::FixedColumnCount},
    };
  }
};

class GridLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(GridLayoutGroup)

  template <class R>
  static void RegisterFields(R& r) {
    LayoutGroup::RegisterFields(r);
    r.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
  }

  Vector2 ContentSize() const override;
  void PlaceChildren() override;
  // Columns used for `count` children at the current width (at least 1).
  int ColumnCount(int count) const;

  Vector2 cellSize{100, 100};
  Vector2 spacing{};
  GridCorner startCorner = GridCorner::UpperLeft;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
};

}  // namespace engine
