// HorizontalLayoutGroup: lays its children out in one row, left to right; see LinearLayoutGroup.
#pragma once

#include "engine/ui/LinearLayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public LinearLayoutGroup {
  ENGINE_COMPONENT(HorizontalLayoutGroup)

  template <class R>
  static void RegisterFields(R& r) {
    LinearLayoutGroup::RegisterFields(r);
  }

  HorizontalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace engine
