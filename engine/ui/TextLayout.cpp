#include "engine/ui/TextLayout.h"

namespace engine {

namespace {

// Width that `piece` adds after a line ending in `last` (kerning included). Measured
// on the join only, so a line of any length costs no more than its new letters.
float AddedWidth(const TextLayout::Measure& measure, char32_t last, std::u32string_view piece) {
  std::u32string joined(1, last);
  joined.append(piece);
  return measure(joined) - measure(std::u32string_view(&joined[0], 1));
}

// The longest prefix of `word` (at least one letter) no wider than `maxWidth`, grown a
// letter at a time, and its width: each letter is measured a bounded number of times.
std::size_t FittingPrefix(std::u32string_view word, float maxWidth,
                          const TextLayout::Measure& measure, float& width) {
  width = measure(word.substr(0, 1));
  std::size_t fit = 1;
  while (fit < word.size()) {
    const float next = width + AddedWidth(measure, word[fit - 1], word.substr(fit, 1));
    if (next > maxWidth) break;
    width = next;
    ++fit;
  }
  return fit;
}

// Appends the words of one paragraph (no "\n" in it) as wrapped lines.
void WrapParagraph(std::u32string_view para, float maxWidth, const TextLayout::Measure& measure,
                   std::vector<std::u32string>& lines) {
  std::u32string line;
  float lineWidth = 0;
  bool lineHasWord = false;
  std::size_t i = 0;
  while (true) {
    const std::size_t wordStart = para.find_first_not_of(U' ', i);
    if (wordStart == std::u32string_view::npos) break;
    std::size_t wordEnd = para.find(U' ', wordStart);
    if (wordEnd == std::u32string_view::npos) wordEnd = para.size();
    const std::u32string_view gap = para.substr(i, wordStart - i);
    std::u32string_view word = para.substr(wordStart, wordEnd - wordStart);
    i = wordEnd;

    if (lineHasWord) {
      std::u32string joined(gap);  // the spaces between words stay as written
      joined.append(word);
      const float width = lineWidth + AddedWidth(measure, line.back(), joined);
      if (width <= maxWidth) {
        line += joined;
        lineWidth = width;
        continue;
      }
      lines.push_back(std::move(line));
      line.clear();
    }
    // The word starts a line; split it while even alone it is too wide.
    while (true) {
      float width = 0;
      const std::size_t fit = FittingPrefix(word, maxWidth, measure, width);
      if (fit == word.size()) {
        line.assign(word);
        lineWidth = width;
        break;
      }
      lines.emplace_back(word.substr(0, fit));
      word.remove_prefix(fit);
    }
    lineHasWord = true;
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::u32string> TextLayout::BreakLines(std::u32string_view text, float maxWidth,
                                                   const Measure& measure) {
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find(U'\n', start);
    const std::u32string_view para = text.substr(
        start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
    if (maxWidth > 0)
      WrapParagraph(para, maxWidth, measure, lines);
    else
      lines.emplace_back(para);
    if (nl == std::u32string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace engine
