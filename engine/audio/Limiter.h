// Limiter: keeps the summed mix under full scale without hard clipping. The
// gain drops at once to what the loudest sample of a frame needs and comes
// back to 1 over about kReleaseSeconds; a mix that never reaches kCeiling
// passes untouched. Audio thread only: no allocation, no locks.
#pragma once

namespace engine {

class Limiter {
 public:
  static constexpr float kCeiling = 0.98f;
  static constexpr double kReleaseSeconds = 0.08;

  explicit Limiter(int rate);

  // Limits `frames` frames of interleaved stereo in place.
  void Process(float* stereo, int frames);
  // The gain the last frame had (1: nothing was limited).
  float Gain() const { return gain_; }

 private:
  float release_;
  float gain_ = 1;
};

}  // namespace engine
