// Font: one TrueType face at one pixel size. Glyphs are rasterised when
// first asked for and packed into one atlas Texture, rebuilt as a new
// Texture whenever glyphs were added (draw lists already built keep the old
// one alive). Text is UTF-8. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/render/Texture.h"

struct _TTF_Font;

namespace engine {

class Font {
 public:
  struct Glyph {
    float advance = 0;
    // The bitmap's top left corner from the pen on the baseline, pixels, y down.
    float offsetX = 0;
    float offsetY = 0;
    int width = 0;  // 0 for blanks such as the space
    int height = 0;
    // Where the bitmap lies in the atlas returned by the last Atlas() call.
    Vector2 uv0;
    Vector2 uv1;
  };

  // None, with the reason in `error`, when the file cannot be read as a font.
  static std::shared_ptr<Font> Load(const std::string& path, int pixelSize, std::string& error);
  // The letters compiled into the engine (BuiltInGlyphs), scaled up by whole
  // pixels to about `pixelSize`: what is drawn when no font file can be read.
  static std::shared_ptr<Font> BuiltIn(int pixelSize);
  bool IsBuiltIn() const { return font_ == nullptr; }
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // UTF-8 to code points; broken sequences become U+FFFD.
  static std::u32string DecodeUtf8(std::string_view text);

  int PixelSize() const { return pixelSize_; }
  // Pixels above the baseline, and from one baseline to the next.
  float Ascent() const { return ascent_; }
  float LineHeight() const { return lineHeight_; }

  // The glyph of `c`, rasterised now if it is new (a code point the face
  // lacks gets the face's missing-glyph box).
  const Glyph& GetGlyph(char32_t c);
  float Advance(char32_t c) { return GetGlyph(c).advance; }
  // Extra advance between two code points; 0 when the face has no kerning.
  float Kerning(char32_t left, char32_t right);
  // Width of one line of text in pixels, with kerning.
  float MeasureLine(std::u32string_view line);

  // The atlas holding every glyph asked for so far; glyph coordinates refer
  // to it. None until a glyph with pixels was asked for.
  std::shared_ptr<const Texture> Atlas();

 private:
  Font(_TTF_Font* font, int pixelSize);
  void RebuildAtlas();

  struct Entry {
    Glyph glyph;
    std::vector<std::uint8_t> alpha;  // width * height coverage
  };
  void BuiltInGlyph(char32_t c, Entry& e) const;

  _TTF_Font* font_;  // none for the built-in letters
  int pixelSize_;
  int builtInScale_ = 0;  // screen pixels per bitmap pixel of the built-in letters
  float ascent_ = 0;
  float lineHeight_ = 0;
  bool kerning_ = false;
  std::unordered_map<char32_t, std::size_t> index_;
  std::vector<Entry> entries_;  // in the order first asked for, so atlases are reproducible
  std::shared_ptr<const Texture> atlas_;
  bool atlasDirty_ = false;
};

}  // namespace engine
