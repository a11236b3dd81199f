/*
 * Fires once engine time has moved far enough from the last reset or looped firing.
 */
#include "soundcues/Timer.h"

#include "engine/time/Clock.h"

namespace Tessel::Animation::Runtime {

void Timer::Reset(const engine::Clock& clock) {
  BaseTimer::Reset(clock);
  _lastTimeExecuted = clock.Time();
}

void Timer::Update(const engine::Clock& clock) {
  if (_spent) return;
  // Reset at 2 s with a span of 0.5 fires in the first update at 2.5 s or later.
  if (clock.Time() - _lastTimeExecuted < static_cast<double>(time)) return;
  FireOnComplete();
  // Re-arming keeps the firing readable through IsComplete.
  if (loops)
    _lastTimeExecuted = clock.Time();
  else
    _spent = true;
}

}  // namespace Tessel::Animation::Runtime
