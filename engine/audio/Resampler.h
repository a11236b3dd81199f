// Resampler: converts interleaved float samples from one rate to another by
// linear interpolation. Source positions are exact fractions (integer steps),
// so the same input always gives the same output, whatever the length.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Resampler {
 public:
  // The frame count `frames` at `fromRate` becomes at `toRate` (rounded).
  static std::int64_t ResampledLength(std::int64_t frames, int fromRate, int toRate);
  // `input` holds whole frames of `channels`; rates must be positive.
  static std::vector<float> Resample(std::span<const float> input, int channels, int fromRate,
                                     int toRate);
};

}  // namespace engine
