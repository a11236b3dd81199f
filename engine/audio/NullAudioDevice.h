// NullAudioDevice: no sound. Advance(seconds) mixes exactly that much game
// time on the calling thread, carrying the fraction of a frame to the next
// call, so play positions follow the virtual clock deterministically.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
 public:
  // A longer step is cut to this, with a warning: it is a caller's mistake,
  // and mixing hours of silence would stall the frame.
  static constexpr double kMaxAdvanceSeconds = 60;
  static constexpr int kBlockFrames = 1024;

  NullAudioDevice(Mixer& mixer, Log& log);

  int Rate() const override;
  bool IsNull() const override { return true; }
  // Mixes round(seconds * rate) frames (with the carried remainder), then
  // collects the mixer's reports. Negative or non-finite steps do nothing.
  void Advance(double seconds) override;

  std::int64_t FramesMixed() const { return framesMixed_; }

  // Hands every block it mixes (interleaved stereo) to `output`, to record
  // what a headless run would have sounded like; none stops it.
  void SetOutput(std::function<void(std::span<const float>)> output) {
    output_ = std::move(output);
  }

 private:
  Mixer& mixer_;
  Log& log_;
  double remainder_ = 0;
  std::int64_t framesMixed_ = 0;
  std::vector<float> scratch_;
  std::function<void(std::span<const float>)> output_;
};

}  // namespace engine
