// FittedText: a label whose text a grown-up typed (a child's name, up to 16
// letters of any width) shrunk until it stays in its rectangle: at most a
// number of lines, no word broken between letters, measured with the fonts
// the label is drawn with.
#pragma once

namespace engine {
class FontLibrary;
class Text;
}  // namespace engine

class FittedText {
 public:
  // Room kept at the sides, so a window of another size, whose glyphs are
  // rasterised at other pixel sizes, lays the text out on the same lines.
  static constexpr float kSlack = 0.94f;

  // Sets `text.fontSize` to the largest size from `largest` down to
  // `smallest` at which the text fits; `smallest` when none does.
  static int Fit(engine::Text& text, engine::FontLibrary& fonts, int largest, int smallest,
                 int maxLines = 1);
  // Whether the text fits its rectangle at its size, as Fit decides.
  static bool Fits(const engine::Text& text, engine::FontLibrary& fonts, int maxLines = 1);
};
