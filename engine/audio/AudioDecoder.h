// AudioDecoder: turns the bytes of a .wav (PCM 8/16/24/32-bit, 32-bit float)
// or .ogg (Vorbis, by libvorbisfile) file into an AudioClip at the mixer's rate, keeping mono
// or stereo. Hostile files are refused with a logged error naming the clip:
// more than 8 channels, a rate outside 8000..192000, over 15 minutes long.
// An Ogg of kStreamSeconds or more (music) is kept encoded and streamed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class Log;
class OggVorbisFile;

class AudioDecoder {
 public:
  static constexpr int kMinRate = 8000;
  static constexpr int kMaxRate = 192000;
  static constexpr int kMaxSeconds = 15 * 60;
  // Shorter sounds are decoded whole: they start at once and overlap freely.
  static constexpr int kStreamSeconds = 10;

  // The clip, resampled to `targetRate`; none (and an error in the log) when
  // the bytes are not a sound this decoder can read safely.
  static std::shared_ptr<const AudioClip> Decode(std::span<const std::uint8_t> bytes,
                                                 const std::string& name, int targetRate, Log& log);

 private:
  struct Decoded {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
  };
  static bool DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name, Log& log,
                        Decoded& out);
  static bool DecodeOgg(OggVorbisFile& ogg, const std::string& name, Log& log, Decoded& out);
  static std::shared_ptr<const AudioClip> StreamOgg(std::span<const std::uint8_t> bytes,
                                                    OggVorbisFile& ogg, const std::string& name,
                                                    int targetRate, Log& log);
  static bool CheckFormat(int channels, int rate, const std::string& name, Log& log);
};

}  // namespace engine
