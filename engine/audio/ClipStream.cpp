/*
 * Turns a clip's encoded Ogg bytes into interleaved frames at the clip's rate, a block at a time.
 * Read works out which source frames a block needs, Cover slides a window of decoded frames over
 * them, and Source points into that window. While the file lasts, the window's end and the
 * decoder's position are the same source frame, so Seek resets both. Reading runs forward: Cover
 * discards what lies behind, and going back needs a Seek.
 */
#include "engine/audio/ClipStream.h"

#include <algorithm>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr int kDecodeFrames = 1024;

}  // namespace

std::unique_ptr<ClipStream> ClipStream::Open(std::shared_ptr<const AudioClip> clip) {
  if (!clip || !clip->IsStreamed()) return nullptr;
  return std::make_unique<ClipStream>(std::move(clip));
}

ClipStream::ClipStream(std::shared_ptr<const AudioClip> clip)
    : clip_(std::move(clip)),
      channels_(clip_->Channels()),
      from_(clip_->GetEncoded()->sourceRate),
      to_(clip_->Frequency()),
      sourceFrames_(clip_->GetEncoded()->sourceFrames) {
  std::string error;
  ogg_ = OggVorbisFile::Open(clip_->GetEncoded()->bytes, error);
  // A file that opened when the clip was made opens again; if not, silence.
  exhausted_ = !ogg_ || ogg_->Channels() != channels_;
}

void ClipStream::Seek(std::int64_t frame) {
  next_ = std::clamp<std::int64_t>(frame, 0, clip_->Samples());
  // Rounds down to the source frame at or before the target. With a 44100 Hz file in a 48000 Hz
  // clip, frame 1000 gives 918 (from 918.75).
  const std::int64_t source = std::min(next_ * from_ / to_, sourceFrames_);
  window_.clear();
  windowStart_ = source;
  if (ogg_ && ogg_->Channels() == channels_) exhausted_ = !ogg_->Seek(source);
}

const float* ClipStream::Source(std::int64_t frame) const {
  return window_.data() + static_cast<std::size_t>((frame - windowStart_) * channels_);
}

void ClipStream::Cover(std::int64_t first, std::int64_t last) {
  // Drop what lies before `first`; it is never asked for again until a seek.
  if (first > windowStart_) {
    // The drop stops at the window's end even when `first` lies further on, because the decoder
    // stands there; the loop below decodes across the gap.
    const std::int64_t drop = std::min<std::int64_t>(
        first - windowStart_, static_cast<std::int64_t>(window_.size()) / channels_);
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
    windowStart_ += drop;
  }
  float chunk[kDecodeFrames * AudioClip::kMaxChannels];
  while (windowStart_ + static_cast<std::int64_t>(window_.size()) / channels_ <= last) {
    const std::int64_t end = windowStart_ + static_cast<std::int64_t>(window_.size()) / channels_;
    const int want = static_cast<int>(std::min<std::int64_t>(kDecodeFrames, sourceFrames_ - end));
    int got = 0;
    if (!exhausted_ && want > 0) got = ogg_->Read(chunk, want);
    if (got <= 0) {
      // Cut short or damaged: the rest of the file is silence.
      exhausted_ = true;
      got = static_cast<int>(std::max<std::int64_t>(1, last + 1 - end));
      std::fill(chunk, chunk + std::min(got, kDecodeFrames) * channels_, 0.0f);
      got = std::min(got, kDecodeFrames);
    }
    window_.insert(window_.end(), chunk, chunk + got * channels_);
  }
}

void ClipStream::Read(float* out, int frames) {
  const std::int64_t length = clip_->Samples();
  const int playable = static_cast<int>(std::clamp<std::int64_t>(length - next_, 0, frames));
  if (playable > 0 && from_ == to_) {
    Cover(next_, next_ + playable - 1);
    std::copy(Source(next_), Source(next_) + playable * channels_, out);
  } else if (playable > 0) {
    // The source positions of Resampler::Resample, as exact fractions.
    const std::int64_t firstIndex = next_ * from_ / to_;
    // The last output frame blends with the source frame after it, hence the + 1, held to the
    // file's last frame.
    const std::int64_t lastIndex =
        std::min((next_ + playable - 1) * from_ / to_ + 1, sourceFrames_ - 1);
    Cover(firstIndex, lastIndex);
    for (int k = 0; k < playable; ++k) {
      // From 44100 to 48000 Hz, clip frame 1 has numerator 44100: index 0 and t 0.91875, so mostly
      // source frame 1. Counting from next_ instead of adding up a step keeps rounding from
      // building up across calls.
      const std::int64_t numerator = (next_ + k) * from_;
      const std::int64_t index = numerator / to_;
      const float t = static_cast<float>(numerator % to_) / static_cast<float>(to_);
      const std::int64_t following = index + 1 < sourceFrames_ ? index + 1 : sourceFrames_ - 1;
      const float* a = Source(index);
      const float* b = Source(following);
      for (int c = 0; c < channels_; ++c)
        out[static_cast<std::size_t>(k * channels_ + c)] = a[c] + (b[c] - a[c]) * t;
    }
  }
  std::fill(out + static_cast<std::ptrdiff_t>(std::max(playable, 0)) * channels_,
            out + static_cast<std::ptrdiff_t>(frames) * channels_, 0.0f);
  next_ += playable;
}

}  // namespace engine
