/*
 * Tries the SDL device first unless the run is headless, and falls back to the null device, so
 * Open returns a device either way.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/base/Log.h"

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, Log& log, bool headless) {
  if (!headless) {
    if (auto device = SdlAudioDevice::Open(mixer, log)) return device;
    log.Warning("Audio: no sound device; continuing without sound");
  }
  return std::make_unique<NullAudioDevice>(mixer, log);
}

}  // namespace engine
