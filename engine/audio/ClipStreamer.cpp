/*
 * Decodes a clip ahead into a ring of chunks that one producer fills and one consumer empties.
 * tail_ counts chunks written and head_ chunks consumed; the remainder by kChunks picks the slot.
 * RequestSeek leaves a note that the next Fill picks up, so chunks already in the ring keep their
 * old epoch.
 */
#include "engine/audio/ClipStreamer.h"

#include <algorithm>
#include <utility>

namespace engine {

ClipStreamer::ClipStreamer(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {
  for (Chunk& chunk : chunks_)
    chunk.samples.resize(static_cast<std::size_t>(kChunkFrames) * clip_->Channels());
}

void ClipStreamer::RequestSeek(std::uint32_t epoch, std::int64_t frame) {
  const std::lock_guard lock(request_);
  seekAsked_ = true;
  askedEpoch_ = epoch;
  askedFrame_ = frame;
}

void ClipStreamer::Fill() {
  const std::lock_guard lock(producer_);
  if (!stream_) stream_ = ClipStream::Open(clip_);
  if (!stream_) return;
  const std::int64_t length = clip_->Samples();
  bool seek = false;
  std::int64_t frame = 0;
  {
    const std::lock_guard asked(request_);
    std::swap(seek, seekAsked_);
    epoch_ = askedEpoch_;
    frame = askedFrame_;
  }
  if (seek) {
    // A seek to the very end goes to frame 0, as the ring continues with the clip's start there.
    nextFrame_ = frame < length ? frame : 0;
    stream_->Seek(nextFrame_);
  }
  for (;;) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= kChunks) return;
    Chunk& chunk = chunks_[tail % kChunks];
    // A chunk never runs over the end: the frame after it is the clip's first.
    chunk.frames = static_cast<int>(std::min<std::int64_t>(kChunkFrames, length - nextFrame_));
    chunk.start = nextFrame_;
    chunk.epoch = epoch_;
    stream_->Read(chunk.samples.data(), chunk.frames);
    // Publishes the chunk: the release store comes after the samples and header are written, so a
    // reader that sees the new tail sees them too.
    tail_.store(tail + 1, std::memory_order_release);
    nextFrame_ += chunk.frames;
    if (nextFrame_ >= length) {
      nextFrame_ = 0;
      stream_->Seek(0);
    }
  }
}

int ClipStreamer::Ready() const {
  return static_cast<int>(tail_.load(std::memory_order_acquire) -
                          head_.load(std::memory_order_acquire));
}

const ClipStreamer::Chunk* ClipStreamer::Front() const {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return nullptr;
  // The pointer is good until Pop, which hands the slot back to the producer.
  return &chunks_[head % kChunks];
}

void ClipStreamer::Pop() {
  head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace engine
