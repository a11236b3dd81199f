/*
 * Turns raw 64-bit engine output into bounded integers and unit floats.
 */
#include "engine/base/Random.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range draws nothing, so the sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v;
  do {
    v = engine_();
  } while (v >= limit);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                          static_cast<std::int64_t>(v % span));
}

// The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still below
// 1.
float Random::Value() { return static_cast<float>(engine_() >> 40) / static_cast<float>(1u << 24); }

}  // namespace engine
