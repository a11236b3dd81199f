/*
 * Both halves of the pop run through one helper that fills in the tween options, so they differ
 * only in target scale and ease. The caller's callback is moved along at each step and runs when
 * the tween completes.
 */
#include "game/ScalePop.h"

#include <utility>

#include "engine/tween/TweenOptions.h"

namespace {

void ScaleMeter(engine::Behaviour& meter, float scale, float time, engine::Ease ease,
                std::function<void()> then) {
  engine::TweenOptions options;
  options.time = time;
  options.ease = ease;
  options.onComplete = std::move(then);
  meter.ScaleTo(meter.Owner(), {.x = scale, .y = scale}, std::move(options));
}

}  // namespace

void ScalePop::Grow(engine::Behaviour& meter, float scale, float time, std::function<void()> then) {
  ScaleMeter(meter, scale, time, engine::Ease::InOutCubic, std::move(then));
}

void ScalePop::SpringBack(engine::Behaviour& meter, float time, std::function<void()> then) {
  ScaleMeter(meter, 1.0f, time, engine::Ease::OutBack, std::move(then));
}
