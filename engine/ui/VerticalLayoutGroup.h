// VerticalLayoutGroup: lays its children out in one column, top to bottom; see LinearLayoutGroup.
#pragma once

#include "engine/ui/LinearLayoutGroup.h"

namespace engine {

class VerticalLayoutGroup : public LinearLayoutGroup {
  ENGINE_COMPONENT(VerticalLayoutGroup)

  template <class R>
  static void RegisterFields(R& r) {
    LinearLayoutGroup::RegisterFields(r);
  }

  VerticalLayoutGroup() : LinearLayoutGroup(false) {}
};

}  // namespace engine
