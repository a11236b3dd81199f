// Ease: the easing curves a tween can follow. Each maps progress t in [0, 1]
// to eased progress and meets both ends exactly (0 at 0, 1 at 1); t outside
// the range is clamped. The back curves overshoot past 1 or below 0 between.
#pragma once

namespace engine {

enum class Ease { Linear, OutBack, InBack, InOutCubic, OutCubic, OutBounce, OutExpo };

float EaseValue(Ease ease, float t);

}  // namespace engine
