// SdlAudioDevice: the sound card through SDL, float stereo at the mixer's
// rate (48000 Hz by default); SDL's audio thread calls Mixer::Mix. Open
// returns none, with a warning, when there is no usable device (as in CI).
// Its StreamFeeder decodes streamed clips ahead of the callback.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/StreamFeeder.h"

namespace engine {

class SdlAudioDevice : public AudioDevice {
  struct Key {};

 public:
  // The mixer must outlive the device: closing the device stops the callback.
  static std::unique_ptr<SdlAudioDevice> Open(Mixer& mixer, Log& log);

  SdlAudioDevice(Key, Mixer& mixer, std::uint32_t deviceId, int rate);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  int Rate() const override { return rate_; }
  bool IsNull() const override { return false; }
  void Advance(double seconds) override;

 private:
  Mixer& mixer_;
  std::uint32_t deviceId_;
  int rate_;
  StreamFeeder feeder_;
};

}  // namespace engine
