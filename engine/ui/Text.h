// Text: a string drawn with a font from the FontLibrary service, wrapped
// between words to the RectTransform's width, broken at every "\n", and
// aligned in the rectangle. Glyphs are rasterised at the size they appear
// on screen, so text stays sharp in every window. A missing font draws the
// engine's built-in letters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;

class Text : public Graphic {
  ENGINE_COMPONENT(Text)

  template <class R>
  static void RegisterFields(R& r) {
    Graphic::RegisterFields(r);
    r.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing);
  }

  void Draw(const UiDrawContext& context) const override;
  // The lines as they are drawn at `pixelScale` screen pixels per canvas
  // unit; empty when the font is missing.
  std::vector<std::u32string> Lines(FontLibrary& fonts, float pixelScale = 1) const;

  std::string text;
  std::string font = "Andika";
  int fontSize = 40;  // canvas units from one line to the next, before lineSpacing
  Alignment alignment = Alignment::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;

 private:
  struct Laid {
    std::shared_ptr<Font> font;
    std::vector<std::u32string> lines;
  };
  Laid Layout(FontLibrary& fonts, float pixelScale) const;
};

}  // namespace engine
