/*
 * Finds a font size at which a label's text stays in its rectangle. Fit tries sizes from the
 * largest down and asks Fits about each, which checks the number of lines, the block's height,
 * each line's width and then each word's width.
 */
#include "grownups/FittedText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/RectTransform.h"
#include "engine/render/Font.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Text.h"

bool FittedText::Fits(const engine::Text& text, engine::FontLibrary& fonts, int maxLines) {
  const engine::RectTransform* rect = text.GetRectTransform();
  const std::shared_ptr<engine::Font> font = fonts.Get(text.font, text.fontSize);
  if (!rect || !font) return false;
  const engine::Vector2 size = rect->Size();
  const std::vector<std::u32string> lines = text.Lines(fonts);
  if (lines.empty()) return true;
  if (static_cast<int>(lines.size()) > maxLines) return false;
  const float lineHeight = font->LineHeight();
  // The last line adds its full height without spacing: two lines of height 60 at spacing 1.5 need
  // 60 * 1.5 + 60 = 150.
  const float block =
      lineHeight * text.lineSpacing * static_cast<float>(lines.size() - 1) + lineHeight;
  if (block > size.y) return false;
  const float width = size.x * kSlack;
  for (const std::u32string& line : lines)
    if (font->MeasureLine(line) > width) return false;
  // A word wider than the line is broken between letters: that does not fit either.
  const std::u32string all = engine::Font::DecodeUtf8(text.text);
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find_first_of(U" \n", start);
    if (end == std::u32string::npos) end = all.size();
    // Two separators in a row give an empty word, which is skipped.
    if (end > start &&
        font->MeasureLine(std::u32string_view(all).substr(start, end - start)) > width)
      return false;
    start = end + 1;
  }
  return true;
}

int FittedText::Fit(engine::Text& text, engine::FontLibrary& fonts, int largest, int smallest,
                    int maxLines) {
  for (int size = largest; size > smallest; --size) {
    text.fontSize = size;
    if (Fits(text, fonts, maxLines)) return size;
  }
  // The smallest size is set without being measured, so the text may still not fit.
  text.fontSize = smallest;
  return smallest;
}
