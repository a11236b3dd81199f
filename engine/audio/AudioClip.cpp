/*
 * Builds immutable clips: Create checks the format and returns null on bad input, and the
 * constructor derives the frame count from the samples.
 */
#include "engine/audio/AudioClip.h"

#include <utility>

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                                   std::vector<float> samples) {
  if (channels < 1 || channels > kMaxChannels || frequency <= 0) return nullptr;
  // Seven samples in two channels are refused; zero samples pass and give a clip of no frames.
  if (samples.size() % static_cast<std::size_t>(channels) != 0) return nullptr;
  return std::make_shared<const AudioClip>(Key{}, std::move(name), channels, frequency,
                                           std::move(samples));
}

// frames_ must stay declared before samples_, since members are initialised in that order and the
// move empties the vector whose size is needed.
AudioClip::AudioClip(Key, std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      frames_(static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels))),
      samples_(std::move(samples)) {}

}  // namespace engine
