// Random: the one seedable source of random numbers. The same seed gives the
// same sequence on every platform (our own mapping, not the standard
// library's distributions, whose output differs between vendors).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }

  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  // A uniform integer in [minInclusive, maxExclusive); minInclusive when the
  // range is empty.
  int Range(int minInclusive, int maxExclusive);
  // A uniform float in [0, 1).
  float Value();

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
