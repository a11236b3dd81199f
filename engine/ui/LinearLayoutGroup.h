// LinearLayoutGroup: children in one row (horizontal) or one column
// (vertical, top to bottom) with `spacing` between them. They keep their
// own sizes unless childForceExpandWidth / Height makes them share the
// row's length or fill its breadth.
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

class LinearLayoutGroup : public LayoutGroup {
 public:
  template <class R>
  static void RegisterFields(R& r) {
    LayoutGroup::RegisterFields(r);
    r.Field("spacing", &LinearLayoutGroup::spacing)
        .Field("childForceExpandWidth", &LinearLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &LinearLayoutGroup::childForceExpandHeight);
  }

  Vector2 ContentSize() const override;
  void PlaceChildren() override;

  float spacing = 0;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

 protected:
  explicit LinearLayoutGroup(bool horizontal) : horizontal_(horizontal) {}

 private:
  bool horizontal_;
};

}  // namespace engine
