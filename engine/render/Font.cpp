/*
 * Turns characters into cached glyph metrics and alpha bitmaps, and packs the bitmaps into one
 * white texture. Glyphs come from an opened font file or, when the font has no file handle, from
 * the compiled-in bitmaps scaled up by a whole number. GetGlyph adds a character on first request
 * and marks the atlas stale if it has ink; the next Atlas call repacks everything. A rebuild can
 * move texture coordinates of older glyphs too, so request all the glyphs of a text first, then
 * call Atlas, and only then read uv0 and uv1.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/base/Threading.h"
#include "engine/render/BuiltInGlyphs.h"

namespace engine {

// ---- Library lifetime ------------------------------------------------------

namespace {

// TTF_Init is counted per open font so that the last font closed also
// closes the library, and tests can run several applications.
std::mutex ttfMutex;
// Guarded by ttfMutex; the library is running exactly while this is above zero.
int ttfUsers = 0;

// On failure the count stays unchanged, so the caller must not release, and a later call tries to
// start the library again.
bool AcquireTtf(std::string& error) {
  std::lock_guard lock(ttfMutex);
  if (ttfUsers == 0 && TTF_Init() != 0) {
    error = std::string("font library failed to start: ") + TTF_GetError();
    return false;
  }
  ++ttfUsers;
  return true;
}

void ReleaseTtf() {
  std::lock_guard lock(ttfMutex);
  if (--ttfUsers == 0) TTF_Quit();
}

constexpr int kAtlasWidth = 512;
constexpr int kGlyphGap = 1;  // keeps neighbours from bleeding into each other when filtered

}  // namespace

// ---- Loading ---------------------------------------------------------------

Font::Font(_TTF_Font* font, int pixelSize) : font_(font), pixelSize_(pixelSize) {
  if (!font_) {
    // Capitals about 0.7 of the size, as in a typical face; one blank row
    // above them, the tails and two more below make the line.
    builtInScale_ = std::max(1, (pixelSize + 5) / 10);
    // A size of 24 gives scale 2, ascent 16 and line height 22; sizes below 5 are held at scale 1.
    ascent_ = static_cast<float>((BuiltInGlyphs::kAboveBaseline + 1) * builtInScale_);
    lineHeight_ = static_cast<float>((BuiltInGlyphs::kHeight + 2) * builtInScale_);
    return;
  }
  ascent_ = static_cast<float>(TTF_FontAscent(font_));
  lineHeight_ = static_cast<float>(TTF_FontLineSkip(font_));
  kerning_ = TTF_GetFontKerning(font_) != 0;
}

// The font is closed before the library, which may shut down in ReleaseTtf. A built-in font never
// acquired the library, so it must not release it.
Font::~Font() {
  if (!font_) return;
  TTF_CloseFont(font_);
  ReleaseTtf();
}

std::shared_ptr<Font> Font::BuiltIn(int pixelSize) {
  // Out-of-range sizes are clamped rather than refused as in Load, so this fallback has no error
  // to report.
  return std::shared_ptr<Font>(new Font(nullptr, std::clamp(pixelSize, 1, 1024)));
}

// Returns null with `error` filled in on failure. On success the new Font owns both the handle and
// one use of the library, and its destructor gives back both.
std::shared_ptr<Font> Font::Load(const std::string& path, int pixelSize, std::string& error) {
  if (pixelSize <= 0 || pixelSize > 1024) {
    error = "unusable font size " + std::to_string(pixelSize);
    return nullptr;
  }
  if (!AcquireTtf(error)) return nullptr;
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) {
    // The message is read before ReleaseTtf, which may close the library.
    error = "cannot open font " + path + ": " + TTF_GetError();
    ReleaseTtf();
    return nullptr;
  }
  return std::shared_ptr<Font>(new Font(font, pixelSize));
}

// ---- Text ------------------------------------------------------------------

std::u32string Font::DecodeUtf8(std::string_view s) {
  // The smallest value that needs 0, 1, 2 or 3 continuation bytes; anything lower was encoded too
  // long.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  // Each pass emits one character, either decoded or U+FFFD, and moves on by at least one byte, so
  // malformed text neither stops the loop nor hides what follows. E2 82 AC starts with c = 2,
  // becomes 0x82 and then 0x20AC, the euro sign.
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t c = b;
    // C0, C1 and F5..FF never start a sequence.
    if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
      c = b & 0x07;
      extra = 3;
    } else if (b >= 0x80) {
      // 4 is only a marker: it makes ok false, which also keeps it from being used as an index
      // into kMin.
      extra = 4;  // a stray continuation byte or an invalid lead byte
    }
    std::size_t used = 1;
    bool ok = extra < 4;
    for (; ok && used <= extra; ++used) {
      if (i + used >= s.size() || (static_cast<unsigned char>(s[i + used]) & 0xC0) != 0x80) {
        // `used` stops at the offending byte, which is then decoded afresh: E2 82 41 gives U+FFFD
        // and then 'A'.
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i + used]) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are refused too.
    if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    out.push_back(ok ? c : U'\uFFFD');
    i += used;
  }
  return out;
}

// Fills in the metrics and alpha of one compiled-in character. The advance is one column wider
// than the bitmap, which leaves the gap between letters: 12 pixels at scale 2.
void Font::BuiltInGlyph(char32_t c, Entry& e) const {
  const int s = builtInScale_;
  e.glyph.advance = static_cast<float>((BuiltInGlyphs::kWidth + 1) * s);
  // A space keeps its advance but no bitmap, so it takes no room in the atlas.
  if (c == U' ') return;
  // Each bitmap pixel becomes an s x s block: hard edges, no filtering.
  const BuiltInGlyphs::Rows& rows = BuiltInGlyphs::Of(c);
  e.glyph.width = BuiltInGlyphs::kWidth * s;
  e.glyph.height = BuiltInGlyphs::kHeight * s;
  e.glyph.offsetX = 0;
  // Offsets are measured from the pen on the baseline with y down, so the top of the glyph is
  // negative.
  e.glyph.offsetY = -static_cast<float>(BuiltInGlyphs::kAboveBaseline * s);
  e.alpha.assign(static_cast<std::size_t>(e.glyph.width) * e.glyph.height, 0);
  for (int y = 0; y < e.glyph.height; ++y)
    for (int x = 0; x < e.glyph.width; ++x)
      if (rows[static_cast<std::size_t>(y / s)] & (0x10 >> (x / s)))
        e.alpha[static_cast<std::size_t>(y) * e.glyph.width + x] = 255;
}

// Looks the character up or makes it once. A character the library cannot render is stored as
// well, with an empty bitmap, so it is not tried again on every call.
const Font::Glyph& Font::GetGlyph(char32_t c) {
  if (auto it = index_.find(c); it != index_.end()) return entries_[it->second].glyph;
  Entry e;
  if (!font_) {
    BuiltInGlyph(c, e);
    // Glyphs without ink leave the current atlas valid, here and in the font file branch below.
    atlasDirty_ = atlasDirty_ || e.glyph.width > 0;
    index_[c] = entries_.size();
    entries_.push_back(std::move(e));
    return entries_.back().glyph;
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font_, c, &minX, &maxX, &minY, &maxY, &advance) == 0)
    e.glyph.advance = static_cast<float>(advance);
  const SDL_Color white{255, 255, 255, 255};
  if (SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font_, c, white)) {
    if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0)) {
      // Crop to the inked pixels; the surface spans the whole line height.
      const auto* px = static_cast<const std::uint8_t*>(rgba->pixels);
      // Starts inside out; if no pixel has any alpha, x1 stays below x0 and the glyph keeps no
      // bitmap.
      int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
      for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
          if (px[y * rgba->pitch + x * 4 + 3] != 0) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
          }
      if (x1 >= x0) {
        e.glyph.width = x1 - x0 + 1;
        e.glyph.height = y1 - y0 + 1;
        e.alpha.resize(static_cast<std::size_t>(e.glyph.width) * e.glyph.height);
        for (int y = 0; y < e.glyph.height; ++y)
          for (int x = 0; x < e.glyph.width; ++x)
            e.alpha[static_cast<std::size_t>(y) * e.glyph.width + x] =
                px[(y0 + y) * rgba->pitch + (x0 + x) * 4 + 3];
        // The surface puts the pen at max(0, -minX) and the line top at row 0.
        e.glyph.offsetX = static_cast<float>(x0 - std::max(0, -minX));
        // With an ascent of 20 and the first ink in row 6, the bitmap starts 14 pixels above the
        // baseline.
        e.glyph.offsetY = static_cast<float>(y0) - ascent_;
        atlasDirty_ = true;
      }
      SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(rendered);
  }
  index_[c] = entries_.size();
  entries_.push_back(std::move(e));
  return entries_.back().glyph;
}

// The adjustment between two neighbours, in pixels. It is 0 for the built-in glyphs, which have a
// fixed pitch.
float Font::Kerning(char32_t left, char32_t right) {
  if (!kerning_ || !font_) return 0;
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font_, left, right));
}

// Adds every advance, plus the kerning of each adjacent pair; an empty line measures 0. Line
// breaks get no special treatment, so the caller splits the text first.
float Font::MeasureLine(std::u32string_view line) {
  float width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0) width += Kerning(line[i - 1], line[i]);
    width += Advance(line[i]);
  }
  return width;
}

// ---- Atlas -----------------------------------------------------------------

std::shared_ptr<const Texture> Font::Atlas() {
  if (atlasDirty_) RebuildAtlas();
  return atlas_;
}

// Lays out and paints all glyphs again into a new texture and rewrites their texture coordinates.
// The old texture is only let go, so anyone still sharing it keeps a valid picture.
void Font::RebuildAtlas() {
  atlasDirty_ = false;
  // Shelf packing in the order glyphs were first asked for.
  struct Place {
    int x, y;
  };
  std::vector<Place> places(entries_.size());
  int x = kGlyphGap, y = kGlyphGap, shelf = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Glyph& g = entries_[i].glyph;
    // Blank glyphs get no place, and the painting loop skips them by the same test.
    if (g.width == 0) continue;
    if (x + g.width + kGlyphGap > kAtlasWidth && x > kGlyphGap) {
      x = kGlyphGap;
      // The next shelf starts below the tallest glyph of this one: after heights 12 and 15 on the
      // first shelf, y goes from 1 to 17.
      y += shelf + kGlyphGap;
      shelf = 0;
    }
    places[i] = {x, y};
    x += g.width + kGlyphGap;
    shelf = std::max(shelf, g.height);
  }
  const int width = std::max(kAtlasWidth, x);
  const int height = y + shelf + kGlyphGap;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    Glyph& g = e.glyph;
    if (g.width == 0) continue;
    const Place p = places[i];
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col) {
        std::uint8_t* d = &rgba[(static_cast<std::size_t>(p.y + row) * width + p.x + col) * 4];
        // Colour is white even where alpha is 0, so filtering at a letter's edge does not blend in
        // black.
        d[0] = d[1] = d[2] = 255;
        d[3] = e.alpha[static_cast<std::size_t>(row) * g.width + col];
      }
    // Divided by the size of this atlas; a taller one changes v even for glyphs that stayed in
    // place.
    g.uv0 = {static_cast<float>(p.x) / width, static_cast<float>(p.y) / height};
    g.uv1 = {static_cast<float>(p.x + g.width) / width,
             static_cast<float>(p.y + g.height) / height};
  }
  // White letters: the coverage alone, a quarter of the picture, makes it again.
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = rgba[i * 4 + 3];
  auto atlas = Texture::FromPixels(width, height, std::move(rgba),
                                   "font atlas " + std::to_string(pixelSize_) + "px");
  if (atlas)
    atlas->SetRestore([coverage = std::move(coverage)](std::vector<std::uint8_t>& out) {
      // The callback owns its coverage bytes and does not refer to the font, so it still works
      // once the font is gone. It sets all bytes to 255 and then replaces each alpha.
      out.assign(coverage.size() * 4, 255);
      for (std::size_t i = 0; i < coverage.size(); ++i) out[i * 4 + 3] = coverage[i];
      return true;
    });
  // Becomes null if the texture could not be made, and stays so until another inked glyph marks
  // the atlas stale.
  atlas_ = std::move(atlas);
}

}  // namespace engine
