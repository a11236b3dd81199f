// Ease: the easing curves a tween can follow. Each maps progress t in [0, 1]
// to eased progress and meets both ends exactly (0 at 0, 1 at 1); t outside
// the range is clamped. The back curves overshoot past 1 or below 0 between.
#pragma once

#include "engine/object/EnumNames.h"

namespace engine {

enum class Ease { Linear, OutBack, InBack, InOutCubic, OutCubic, OutBounce, OutExpo };

template <>
struct EnumNames<Ease> {
  static std::vector<std::pair<std::string_view, Ease>> Entries() {
    return {
        {"Linear", Ease::Linear},     {"OutBack", Ease::OutBack},
        {"InBack", Ease::InBack},     {"InOutCubic", Ease::InOutCubic},
        {"OutCubic", Ease::OutCubic}, {"OutBounce", Ease::OutBounce},
        {"OutExpo", Ease::OutExpo},
    };
  }
};

float EaseValue(Ease ease, float t);

}  // namespace engine
