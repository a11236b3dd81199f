// LayoutElement: how a child takes part in its parent's layout group — not
// at all (`ignoreLayout`), or with a preferred size that the group gives it
// (a negative preferred value keeps the child's own size on that axis).
#pragma once

#include "engine/object/Component.h"

namespace engine {

class LayoutElement : public Component {
  ENGINE_COMPONENT(LayoutElement)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight);
  }

  bool ignoreLayout = false;
  float preferredWidth = -1;
  float preferredHeight = -1;
};

}  // namespace engine
