// ClipStreamer: feeds one voice of a streamed clip. A producer (the stream
// feeder's thread, or the mixing thread itself when mixing is headless)
// decodes ahead into a fixed ring of chunks; the audio side reads them
// without locks or allocation. The clip plays round and round in the ring, so
// a loop never waits; a seek starts a new epoch and older chunks are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipStream.h"
#include "engine/base/Threading.h"

namespace engine {

class ClipStreamer {
 public:
  static constexpr int kChunkFrames = 2048;
  // About a second ahead at 48 kHz.
  static constexpr int kChunks = 24;

  struct Chunk {
    std::int64_t start = 0;  // the clip frame of its first frame
    int frames = 0;
    std::uint32_t epoch = 0;
    std::vector<float> samples;  // kChunkFrames frames, allocated once
  };

  // Main thread: everything the voice needs is allocated here.
  explicit ClipStreamer(std::shared_ptr<const AudioClip> clip);

  const AudioClip& Clip() const { return *clip_; }

  // ---- producer: decodes into every free chunk. Safe from any one thread
  // besides the audio one; the file is opened on the first call.
  void Fill();
  // Chunks decoded ahead and not yet read (for tests and the feeder).
  int Ready() const;

  // ---- main thread: the voice moved to `frame`; chunks of `epoch` on start there.
  void RequestSeek(std::uint32_t epoch, std::int64_t frame);

  // ---- audio side
  // The oldest unread chunk; none when the ring is empty.
  const Chunk* Front() const;
  void Pop();

 private:
  std::shared_ptr<const AudioClip> clip_;
  std::array<Chunk, kChunks> chunks_;
  std::atomic<std::size_t> head_{0};  // written by the audio side
  std::atomic<std::size_t> tail_{0};  // written by the producer

  std::mutex producer_;  // the producer's state, held while decoding
  std::unique_ptr<ClipStream> stream_;
  std::int64_t nextFrame_ = 0;
  std::uint32_t epoch_ = 0;

  std::mutex request_;  // the seek request only, so asking never waits for a decode
  bool seekAsked_ = false;
  std::uint32_t askedEpoch_ = 0;
  std::int64_t askedFrame_ = 0;
};

}  // namespace engine
