/*
 * Converts interleaved audio between sample rates. The output length is worked out first, then
 * each output frame is blended from the two source frames around its position. Nothing is kept
 * between calls, so each call treats its input as a whole clip.
 */
#include "engine/audio/Resampler.h"

namespace engine {

std::int64_t Resampler::ResampledLength(std::int64_t frames, int fromRate, int toRate) {
  if (frames <= 0 || fromRate <= 0 || toRate <= 0) return 0;
  // Adding half the divisor rounds to nearest: 7 frames from 44100 to 48000 give 358050 / 44100 =
  // 8, where plain division would give 7.
  return (frames * toRate + fromRate / 2) / fromRate;
}

std::vector<float> Resampler::Resample(std::span<const float> input, int channels, int fromRate,
                                       int toRate) {
  if (channels <= 0 || fromRate <= 0 || toRate <= 0) return {};
  const auto frames = static_cast<std::int64_t>(input.size()) / channels;
  if (fromRate == toRate) return {input.begin(), input.begin() + frames * channels};
  const std::int64_t outFrames = ResampledLength(frames, fromRate, toRate);
  std::vector<float> out(static_cast<std::size_t>(outFrames * channels));
  for (std::int64_t j = 0; j < outFrames; ++j) {
    // Source position j * from / to, kept as an exact fraction.
    const std::int64_t numerator = j * fromRate;
    const std::int64_t index = numerator / toRate;
    const float t = static_cast<float>(numerator % toRate) / static_cast<float>(toRate);
    // The last source frame has no successor, so it is blended with itself rather than read past
    // the input.
    const std::int64_t next = index + 1 < frames ? index + 1 : frames - 1;
    for (int c = 0; c < channels; ++c) {
      const float a = input[static_cast<std::size_t>(index * channels + c)];
      const float b = input[static_cast<std::size_t>(next * channels + c)];
      out[static_cast<std::size_t>(j * channels + c)] = a + (b - a) * t;
    }
  }
  return out;
}

}  // namespace engine
