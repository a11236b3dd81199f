/*
 * Fires once the engine's frame count has moved far enough from the last reset or looped firing.
 */
#include "soundcues/FrameTimer.h"

#include "engine/time/Clock.h"

namespace Tessel::Animation::Runtime {

void FrameTimer::Reset(const engine::Clock& clock) {
  BaseTimer::Reset(clock);
  _lastFrameExecuted = clock.FrameCount();
}

void FrameTimer::Update(const engine::Clock& clock) {
  if (_spent) return;
  // Reset at frame 100 with a span of 3 fires at 103; a span of 0 fires at the first update.
  if (clock.FrameCount() - _lastFrameExecuted < static_cast<std::int64_t>(frame)) return;
  FireOnComplete();
  if (loops)
    _lastFrameExecuted = clock.FrameCount();
  else
    _spent = true;
}

}  // namespace Tessel::Animation::Runtime
