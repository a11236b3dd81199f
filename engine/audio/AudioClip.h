// AudioClip: a sound at the mixer's rate, either decoded (float samples
// interleaved by channel) or streamed (the encoded file, decoded a little
// ahead of the voice that plays it; see ClipStreamer). Immutable once made and
// shared as shared_ptr<const AudioClip>, so the main thread can keep it alive
// while the audio side reads it.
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

  // The encoded form of a streamed clip: an Ogg Vorbis file of
  // `sourceFrames` frames at `sourceRate`.
  struct Encoded {
    std::vector<std::uint8_t> bytes;
    int sourceRate = 0;
    std::int64_t sourceFrames = 0;
  };

  // A clip of `samples` (interleaved, a whole number of frames); none when
  // the channel count is outside 1..8, the frequency is not positive or the
  // samples do not fill whole frames.
  static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int frequency,
                                                 std::vector<float> samples);
  // A streamed clip of `frames` frames at `frequency`; none on the same
  // grounds, or when the encoded form has no frames or no rate.
  static std::shared_ptr<const AudioClip> CreateStreamed(std::string name, int channels,
                                                         int frequency, std::int64_t frames,
                                                         Encoded encoded);

  AudioClip(Key, std::string name, int channels, int frequency, std::int64_t frames,
            std::vector<float> samples, std::shared_ptr<const Encoded> encoded);

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Length in sample frames (per channel).
  std::int64_t Samples() const { return frames_; }
  double Length() const { return static_cast<double>(frames_) / frequency_; }
  // The decoded samples; empty for a streamed clip.
  std::span<const float> Data() const { return samples_; }
  bool IsStreamed() const { return encoded_ != nullptr; }
  // The encoded file of a streamed clip; none for a decoded one.
  const std::shared_ptr<const Encoded>& GetEncoded() const { return encoded_; }

 private:
  std::string name_;
  int channels_ = 1;
  int frequency_ = 1;
  std::int64_t frames_ = 0;
  std::vector<float> samples_;
  std::shared_ptr<const Encoded> encoded_;
};

// Fields holding a an audio clip are set from data files by asset reference.
template <>
struct FieldTraits<std::shared_ptr<const AudioClip>> : AssetFieldTraits<AudioClip> {};

}  // namespace engine
