#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <string>

#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr int kBufferFrames = 1024;

// SDL's audio thread: only the mixer's lock-free Mix runs here.
void MixCallback(void* user, Uint8* stream, int length) {
  const int frames = length / static_cast<int>(sizeof(float) * Mixer::kOutputChannels);
  static_cast<Mixer*>(user)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(Mixer& mixer, Log& log) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.Warning(std::string("Audio: SDL audio is unavailable: ") + SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = mixer.Rate();
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kOutputChannels;
  want.samples = kBufferFrames;
  want.callback = MixCallback;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts if the card wants another format, so
  // the mixer always writes float stereo at its own rate.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    log.Warning(std::string("Audio: cannot open a sound device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto device = std::make_unique<SdlAudioDevice>(Key{}, mixer, id, mixer.Rate());
  SDL_PauseAudioDevice(id, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  log.Info(std::string("Audio: playing through '") + (driver ? driver : "?") + "' at " +
           std::to_string(mixer.Rate()) + " Hz");
  return device;
}

SdlAudioDevice::SdlAudioDevice(Key, Mixer& mixer, std::uint32_t deviceId, int rate)
    : mixer_(mixer), deviceId_(deviceId), rate_(rate), feeder_(mixer) {}

SdlAudioDevice::~SdlAudioDevice() {
  // Closing waits for a running callback, so the mixer is untouched after this.
  SDL_CloseAudioDevice(deviceId_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Advance(double) { mixer_.Update(); }

}  // namespace engine
