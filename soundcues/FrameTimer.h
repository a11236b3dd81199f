// FrameTimer: an animation cue's countdown in engine frames.
#pragma once

#include <cstdint>

#include "soundcues/BaseTimer.h"

namespace Tessel::Animation::Runtime {

class FrameTimer : public BaseTimer {
 public:
  // Frames from the last reset to the firing.
  int frame = 0;

  void Reset(const engine::Clock& clock) override;
  void Update(const engine::Clock& clock) override;

 private:
  std::int64_t _lastFrameExecuted = 0;
};

}  // namespace Tessel::Animation::Runtime
