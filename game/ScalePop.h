// ScalePop: the two halves of the meters' pop — grow to a scale with an
// in-out cubic, then spring back to 1 with an out-back — each a tween owned
// by the meter, so the bars and meters pop alike.
#pragma once

#include <functional>

#include "engine/behaviour/Behaviour.h"

class ScalePop {
 public:
  static void Grow(engine::Behaviour& meter, float scale, float time, std::function<void()> then);
  static void SpringBack(engine::Behaviour& meter, float time, std::function<void()> then = {});
};
