// AudioDevice: where the mixer's output goes — the sound card (SdlAudioDevice)
// or nowhere (NullAudioDevice, for headless runs and tests, which mixes on the
// virtual clock). The application calls Advance once a frame on the main thread.
#pragma once

#include <memory>

namespace engine {

class Log;
class Mixer;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Output frames per second.
  virtual int Rate() const = 0;
  virtual bool IsNull() const = 0;
  // The frame's audio step: the null device mixes `seconds` of sound here,
  // a real one only collects what its callback reported (Mixer::Update).
  virtual void Advance(double seconds) = 0;

  // The sound card unless `headless`; falls back to the null device with a
  // warning when there is no sound card.
  static std::unique_ptr<AudioDevice> Open(Mixer& mixer, Log& log, bool headless);
};

}  // namespace engine
