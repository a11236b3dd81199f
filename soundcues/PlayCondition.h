// PlayCondition: when a sound cue plays — once after entering its state (and
// its delay), every period while the state runs, or once when it is left.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/EnumNames.h"

namespace Tessel::Animation::Runtime {

enum class PlayCondition { OnEnter = 0, OnUpdate = 1, OnExit = 2 };

}  // namespace Tessel::Animation::Runtime

template <>
struct engine::EnumNames<Tessel::Animation::Runtime::PlayCondition> {
  static std::vector<std::pair<std::string_view, Tessel::Animation::Runtime::PlayCondition>>
  Entries() {
    using Tessel::Animation::Runtime::PlayCondition;
    return {{"OnEnter", PlayCondition::OnEnter},
            {"OnUpdate", PlayCondition::OnUpdate},
            {"OnExit", PlayCondition::OnExit}};
  }
};
