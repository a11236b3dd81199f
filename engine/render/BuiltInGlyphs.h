// BuiltInGlyphs: a 5x7 bitmap of each printable ASCII character (and two
// rows for tails below the baseline), compiled in, so the engine can still
// write a message when no font file can be read. Rows run top to bottom;
// bit 4 is the leftmost column.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class BuiltInGlyphs {
 public:
  static constexpr int kWidth = 5;
  static constexpr int kHeight = 9;
  static constexpr int kAboveBaseline = 7;  // rows from the top to the baseline
  using Rows = std::array<std::uint8_t, kHeight>;

  // The rows of `c`; an outlined box for anything outside ' ' to '~'.
  static const Rows& Of(char32_t c);
};

}  // namespace engine
