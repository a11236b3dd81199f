// Delayer: the wait before an entry cue plays, in seconds or in frames. Both
// timers are always there; `delayType` picks the one that runs.
#pragma once

#include <vector>

#include "soundcues/DelayType.h"
#include "soundcues/FrameTimer.h"
#include "soundcues/Timer.h"

namespace Tessel::Animation::Runtime {

class Delayer {
 public:
  DelayType delayType = DelayType::Time;
  Timer timer;
  FrameTimer frameTimer;

  // The subscribers of the seconds timer; setting them sets both timers', so
  // a switch of delayType keeps who is told.
  const std::vector<BaseTimer::Subscriber>& OnComplete() const { return timer.OnComplete(); }
  void SetOnComplete(const std::vector<BaseTimer::Subscriber>& subscribers);
  void AddOnComplete(const void* key, BaseTimer::Action action);
  void RemoveOnComplete(const void* key);

  void Reset(const engine::Clock& clock);
  void Update(const engine::Clock& clock);
  // The running timer's IsComplete.
  bool IsComplete();
};

}  // namespace Tessel::Animation::Runtime
