#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int rate)
    : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(rate, 1))))) {}

void Limiter::Process(float* stereo, int frames) {
  for (int i = 0; i < frames; ++i) {
    float* frame = stereo + 2 * i;
    const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
    // Down at once, so no sample ever passes the ceiling; up slowly, so the
    // gain does not follow the waveform and distort it.
    gain_ = needed < gain_ ? needed : std::min(needed, gain_ + (1.0f - gain_) * release_);
    if (gain_ < 1.0f) {
      frame[0] *= gain_;
      frame[1] *= gain_;
    }
  }
}

}  // namespace engine
