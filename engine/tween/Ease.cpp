#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

// How far the back curves overshoot; the usual textbook value (about 10 %).
constexpr double kBackOvershoot = 1.70158;

double OutBounce(double t) {
  constexpr double kStrength = 7.5625;
  constexpr double kSpan = 2.75;
  if (t < 1 / kSpan) return kStrength * t * t;
  if (t < 2 / kSpan) {
    t -= 1.5 / kSpan;
    return kStrength * t * t + 0.75;
  }
  if (t < 2.5 / kSpan) {
    t -= 2.25 / kSpan;
    return kStrength * t * t + 0.9375;
  }
  t -= 2.625 / kSpan;
  return kStrength * t * t + 0.984375;
}

}  // namespace

float EaseValue(Ease ease, float progress) {
  // Pinning the ends keeps a finished tween exactly on its target; the
  // negated test also sends NaN to the start.
  if (!(progress > 0.0f)) return 0.0f;
  if (progress >= 1.0f) return 1.0f;
  const double t = progress;
  double v = t;
  switch (ease) {
    case Ease::Linear: v = t; break;
    case Ease::OutBack: {
      const double u = t - 1;
      v = 1 + (kBackOvershoot + 1) * u * u * u + kBackOvershoot * u * u;
      break;
    }
    case Ease::InBack: v = (kBackOvershoot + 1) * t * t * t - kBackOvershoot * t * t; break;
    case Ease::InOutCubic: v = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; break;
    case Ease::OutCubic: v = 1 - std::pow(1 - t, 3); break;
    case Ease::OutBounce: v = OutBounce(t); break;
    case Ease::OutExpo: v = 1 - std::pow(2.0, -10 * t); break;
  }
  return static_cast<float>(v);
}

}  // namespace engine
