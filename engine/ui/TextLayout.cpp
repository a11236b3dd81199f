/*
 * Fills lines greedily: BreakLines cuts the text at newlines, and WrapParagraph adds words to a
 * line until the next one would pass the width. Widths come from the caller's measure function, so
 * maxWidth has to be in the unit that function returns.
 */
#include "engine/ui/TextLayout.h"

namespace engine {

namespace {

// Appends the words of one paragraph (no "\n" in it) as wrapped lines.
void WrapParagraph(std::u32string_view para, float maxWidth, const TextLayout::Measure& measure,
                   std::vector<std::u32string>& lines) {
  std::u32string line;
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
      std::u32string candidate = line;
      candidate.append(gap);  // the spaces between words stay as written
      candidate.append(word);
      // The whole candidate is measured, not the new word alone, so spacing between neighbouring
      // letters is counted.
      if (measure(candidate) <= maxWidth) {
        line = std::move(candidate);
        continue;
      }
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is cleared before reuse.
      line.clear();
    }
    // The word starts a line; split it while even alone it is too wide.
    while (word.size() > 1 && measure(word) > maxWidth) {
      // Finds the longest prefix that fits, but at least one letter so the loop ends. With letters
      // 10 wide and a width of 30, "abcdefgh" gives "abc" and "def", and "gh" starts the next
      // line.
      std::size_t fit = word.size() - 1;
      while (fit > 1 && measure(word.substr(0, fit)) > maxWidth) --fit;
      lines.emplace_back(word.substr(0, fit));
      word.remove_prefix(fit);
    }
    line.assign(word);
    lineHasWord = true;
  }
  // Also runs for a paragraph without words, so a blank line keeps its place.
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
