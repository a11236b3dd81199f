/*
 * Measures a decoded clip's loudness and its peak. Integrated filters each channel, adds the
 * squared results into one power per frame, averages that over overlapping blocks, and then takes
 * the mean of the blocks twice: the first pass drops near silence, and its result sets the gate
 * for the second. PeakDb reads the raw samples, with no filter or gate.
 */
#include "tools/wwbundle/Loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace wwbundle {

namespace {

constexpr double kBlockSeconds = 0.4;
constexpr double kStepSeconds = 0.1;  // blocks overlap by three quarters
constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;

// A second-order filter that remembers its last two inputs and outputs. Samples must be fed in
// order, and each channel needs a fresh one.
struct Biquad {
  std::array<double, 3> b;
  std::array<double, 2> a;  // a1, a2; a0 is 1
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The K-weighting: a shelf that lifts what the head lifts, then a high pass.
Biquad Shelf() {
  return {{1.53512485958697, -2.69169618940638, 1.19839281085285},
          {-1.69065929318241, 0.73248077421585}};
}
Biquad HighPass() { return {{1.0, -2.0, 1.0}, {-1.99004745483398, 0.99007225036621}}; }

// The argument must be above zero, as a logarithm of zero is minus infinity; gatedMean tests for
// that first.
double Lufs(double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); }

}  // namespace

std::optional<double> Loudness::Integrated(const engine::AudioClip& clip) {
  if (clip.Frequency() != kRate || clip.Samples() == 0) return std::nullopt;
  const auto frames = static_cast<std::size_t>(clip.Samples());
  const auto channels = static_cast<std::size_t>(clip.Channels());
  const auto data = clip.Data();

  // The weighted power of each frame, summed over the channels (each weighs
  // 1: the game's sounds have no surround channels).
  std::vector<double> power(frames, 0.0);
  for (std::size_t c = 0; c < channels; ++c) {
    Biquad shelf = Shelf(), pass = HighPass();
    for (std::size_t f = 0; f < frames; ++f) {
      // Samples are interleaved: in stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
      const double y = pass.Step(shelf.Step(data[f * channels + c]));
      power[f] += y * y;
    }
  }
  // sums[f] is the power of all frames before f, so any block's total is one subtraction, however
  // much the blocks overlap.
  std::vector<double> sums(frames + 1, 0.0);
  for (std::size_t f = 0; f < frames; ++f) sums[f + 1] = sums[f] + power[f];

  const auto block = static_cast<std::size_t>(kBlockSeconds * kRate);
  const auto step = static_cast<std::size_t>(kStepSeconds * kRate);
  std::vector<double> blocks;
  if (frames <= block) {
    blocks.push_back(sums[frames] / static_cast<double>(frames));
  } else {
    // At 48000 Hz a block is 19200 frames and a step 4800. A clip of 24000 frames gives blocks at
    // 0 and 4800; a tail too short to fill a block is left out.
    for (std::size_t start = 0; start + block <= frames; start += step)
      blocks.push_back((sums[start + block] - sums[start]) / static_cast<double>(block));
  }

  const auto gatedMean = [&](double gate) {
    double total = 0;
    std::size_t count = 0;
    for (const double z : blocks)
      if (z > 0 && Lufs(z) > gate) {
        total += z;
        ++count;
      }
    return count ? std::optional<double>(total / static_cast<double>(count)) : std::nullopt;
  };
  const std::optional<double> loud = gatedMean(kAbsoluteGate);
  if (!loud) return std::nullopt;
  // A first mean of -20 puts the gate at -30. One of -65 would put it at -75, so the absolute gate
  // of -70 holds.
  const std::optional<double> kept =
      gatedMean(std::max(kAbsoluteGate, Lufs(*loud) + kRelativeGate));
  return Lufs(kept.value_or(*loud));
}

std::optional<double> Loudness::PeakDb(const engine::AudioClip& clip) {
  const auto data = clip.Data();
  if (data.empty()) return std::nullopt;
  float peak = 0;
  for (const float v : data) peak = std::max(peak, std::fabs(v));
  // The floor keeps the logarithm finite: a clip of pure zeros gives -120.
  return 20.0 * std::log10(std::max(static_cast<double>(peak), 1e-6));
}

}  // namespace wwbundle
