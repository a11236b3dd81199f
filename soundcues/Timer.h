// Timer: an animation cue's countdown in seconds of engine time. (Not the
// game's countdown timer component: this one lives with the sound cues.)
#pragma once

#include "soundcues/BaseTimer.h"

namespace Tessel::Animation::Runtime {

class Timer : public BaseTimer {
 public:
  // Seconds from the last reset to the firing.
  float time = 0;

  void Reset(const engine::Clock& clock) override;
  void Update(const engine::Clock& clock) override;

 private:
  double _lastTimeExecuted = 0;
};

}  // namespace Tessel::Animation::Runtime
