// DelayType: whether a cue's delay counts seconds of engine time or frames.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/EnumNames.h"

namespace Tessel::Animation::Runtime {

enum class DelayType { Time = 0, Frame = 1 };

}  // namespace Tessel::Animation::Runtime

template <>
struct engine::EnumNames<Tessel::Animation::Runtime::DelayType> {
  static std::vector<std::pair<std::string_view, Tessel::Animation::Runtime::DelayType>> Entries() {
    using Tessel::Animation::Runtime::DelayType;
    return {{"Time", DelayType::Time}, {"Frame", DelayType::Frame}};
  }
};
