#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"

namespace engine {

NullAudioDevice::NullAudioDevice(Mixer& mixer, Log& log)
    : mixer_(mixer),
      log_(log),
      scratch_(static_cast<std::size_t>(kBlockFrames) * Mixer::kOutputChannels) {
  // Mixing here follows the virtual clock, so streamed clips decode as they are mixed.
  mixer_.SetSynchronousStreams(true);
}

int NullAudioDevice::Rate() const { return mixer_.Rate(); }

void NullAudioDevice::Advance(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return;
  if (seconds > kMaxAdvanceSeconds) {
    log_.Warning("NullAudioDevice: a step of " + std::to_string(seconds) + " s cut to " +
                 std::to_string(kMaxAdvanceSeconds) + " s");
    seconds = kMaxAdvanceSeconds;
  }
  // Rounding with the remainder carried keeps the total exact: sixty steps of
  // 1/60 s are exactly one second of frames.
  const double exact = seconds * mixer_.Rate() + remainder_;
  const auto frames = static_cast<std::int64_t>(std::llround(exact));
  remainder_ = exact - static_cast<double>(frames);
  for (std::int64_t left = frames; left > 0;) {
    const int block = static_cast<int>(std::min<std::int64_t>(left, kBlockFrames));
    mixer_.Mix(scratch_.data(), block);
    if (output_)
      output_({scratch_.data(), static_cast<std::size_t>(block) * Mixer::kOutputChannels});
    left -= block;
  }
  if (frames <= 0) mixer_.Mix(nullptr, 0);  // still hand over commands
  framesMixed_ += std::max<std::int64_t>(frames, 0);
  mixer_.Update();
}

}  // namespace engine
