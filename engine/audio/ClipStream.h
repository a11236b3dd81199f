// ClipStream: reads a streamed AudioClip from any frame on, decoding its
// Ogg Vorbis file and resampling it to the clip's rate exactly as Resampler
// does for a decoded clip, so both forms give the same samples. What the file
// does not hold (cut short, damaged) reads as silence. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbisFile.h"

namespace engine {

class ClipStream {
 public:
  // A stream at the clip's first frame; none when the clip is not streamed.
  static std::unique_ptr<ClipStream> Open(std::shared_ptr<const AudioClip> clip);

  explicit ClipStream(std::shared_ptr<const AudioClip> clip);

  int Channels() const { return clip_->Channels(); }
  // Moves to `frame` of the clip (clamped to 0..length).
  void Seek(std::int64_t frame);
  // Exactly `frames` frames, interleaved, from the current frame on; past
  // the clip's end, silence.
  void Read(float* out, int frames);

 private:
  // Makes the window hold source frames first..last (inclusive).
  void Cover(std::int64_t first, std::int64_t last);
  const float* Source(std::int64_t frame) const;

  std::shared_ptr<const AudioClip> clip_;
  std::unique_ptr<OggVorbisFile> ogg_;
  int channels_;
  int from_;
  int to_;
  std::int64_t sourceFrames_;
  std::int64_t next_ = 0;  // the next frame of the clip to read
  // Decoded source frames windowStart_.. in window_; the decoder is at their end.
  std::vector<float> window_;
  std::int64_t windowStart_ = 0;
  bool exhausted_ = false;  // the file gave out early: the rest is silence
};

}  // namespace engine
