/*
 * Checks the parameters of a clip before building it, so a clip made here has a valid channel
 * count and a positive frequency. Create derives the frame count from the samples, while
 * CreateStreamed takes it from the caller and leaves the samples empty. Both report bad input by
 * returning null without logging.
 */
#include "engine/audio/AudioClip.h"

#include <utility>

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                                   std::vector<float> samples) {
  if (channels < 1 || channels > kMaxChannels || frequency <= 0) return nullptr;
  // Seven samples in two channels would leave half a frame and are refused; eight make four
  // frames. An empty vector passes and gives a clip of zero frames.
  if (samples.size() % static_cast<std::size_t>(channels) != 0) return nullptr;
  const auto frames =
      static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels));
  return std::make_shared<const AudioClip>(Key{}, std::move(name), channels, frequency, frames,
                                           std::move(samples), nullptr);
}

std::shared_ptr<const AudioClip> AudioClip::CreateStreamed(std::string name, int channels,
                                                           int frequency, std::int64_t frames,
                                                           Encoded encoded) {
  if (channels < 1 || channels > kMaxChannels || frequency <= 0 || frames <= 0) return nullptr;
  if (encoded.sourceRate <= 0 || encoded.sourceFrames <= 0) return nullptr;
  // The non-null encoded pointer is what marks the clip as streamed.
  return std::make_shared<const AudioClip>(Key{}, std::move(name), channels, frequency, frames,
                                           std::vector<float>{},
                                           std::make_shared<const Encoded>(std::move(encoded)));
}

AudioClip::AudioClip(Key, std::string name, int channels, int frequency, std::int64_t frames,
                     std::vector<float> samples, std::shared_ptr<const Encoded> encoded)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      frames_(frames),
      samples_(std::move(samples)),
      encoded_(std::move(encoded)) {}

}  // namespace engine
