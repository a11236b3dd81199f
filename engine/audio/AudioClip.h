// AudioClip: a decoded sound, float samples interleaved by channel at the
// mixer's rate. Immutable once made and shared as shared_ptr<const AudioClip>,
// so the main thread can keep it alive while the audio thread reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/object/FieldTraits.h"

namespace engine {

class AudioClip {
  struct Key {};  // keeps construction to Create while allowing make_shared

 public:
  static constexpr int kMaxChannels = 8;

  // A clip of `samples` (interleaved, a whole number of frames); none when
  // the channel count is outside 1..8, the frequency is not positive or the
  // samples do not fill whole frames.
  static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int frequency,
                                                 std::vector<float> samples);

  AudioClip(Key, std::string name, int channels, int frequency, std::vector<float> samples);

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Length in sample frames (per channel).
  std::int64_t Samples() const { return frames_; }
  double Length() const { return static_cast<double>(frames_) / frequency_; }
  std::span<const float> Data() const { return samples_; }

 private:
  std::string name_;
  int channels_ = 1;
  int frequency_ = 1;
  std::int64_t frames_ = 0;
  std::vector<float> samples_;
};

// Fields holding a an audio clip are set from data files by asset reference.
template <>
struct FieldTraits<std::shared_ptr<const AudioClip>> : AssetFieldTraits<AudioClip> {};

}  // namespace engine
