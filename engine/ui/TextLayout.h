// TextLayout: breaks text into lines — at every "\n", and between words
// where a line would pass the width. A word wider than the whole line is
// broken between letters so nothing runs outside its box.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextLayout {
 public:
  using Measure = std::function<float(std::u32string_view)>;

  // `maxWidth` <= 0 breaks only at "\n". Spaces at a wrap point are dropped.
  static std::vector<std::u32string> BreakLines(std::u32string_view text, float maxWidth,
                                                const Measure& measure);
};

}  // namespace engine
