/*
 * Breaks a string into lines and adds one textured quad for each glyph that has a width. Layout
 * picks a font for the size on screen and wraps the text; Draw then positions the lines and their
 * glyphs. Font metrics come in pixels, so they are divided by pixelScale to work in the element's
 * units, and ToScreen turns the finished corners into screen positions.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/object/RectTransform.h"
#include "engine/render/Font.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/TextLayout.h"

namespace engine {

namespace {
constexpr int kMaxPixelSize = 512;
}

Text::Laid Text::Layout(FontLibrary& fonts, float pixelScale) const {
  Laid laid;
  const RectTransform* rt = GetRectTransform();
  if (!rt || text.empty() || fontSize <= 0 || !(pixelScale > 0)) return laid;
  // A fontSize of 40 at a pixelScale of 0.5 asks for a 20 pixel font; a size that rounds to 0
  // still asks for 1.
  const int pixels =
      std::clamp(static_cast<int>(std::lround(fontSize * pixelScale)), 1, kMaxPixelSize);
  laid.font = fonts.Get(font, pixels);
  if (!laid.font) return laid;
  Font& f = *laid.font;
  const float width = rt->Size().x;
  // The measured width is brought to element units because it is compared with the rectangle's
  // width. A width of 0 turns wrapping off.
  laid.lines = TextLayout::BreakLines(
      Font::DecodeUtf8(text), wrap ? width : 0,
      [&f, pixelScale](std::u32string_view s) { return f.MeasureLine(s) / pixelScale; });
  return laid;
}

std::vector<std::u32string> Text::Lines(FontLibrary& fonts, float pixelScale) const {
  return Layout(fonts, pixelScale).lines;
}

void Text::Draw(const UiDrawContext& context) const {
  if (!context.fonts || color.a * context.alpha <= 0) return;
  const Matrix4& m = context.toCanvas;
  // Screen pixels per unit of this element: the letterbox times its own scale.
  const float elementScale = std::hypot(m.m[0][0], m.m[1][0]);
  const float pixelScale = context.letterbox.Scale() * elementScale;
  const Laid laid = Layout(*context.fonts, pixelScale);
  if (!laid.font || laid.lines.empty()) return;
  Font& f = *laid.font;
  // Looks every character up before the atlas is fetched, so the drawing loop meets no character
  // for the first time after that.
  for (const auto& line : laid.lines)
    for (char32_t c : line) f.GetGlyph(c);
  const std::shared_ptr<const Texture> atlas = f.Atlas();
  if (!atlas) return;

  const Rect r = GetRectTransform()->LocalRect();
  const float lineHeight = f.LineHeight() / pixelScale;
  const float step = lineHeight * lineSpacing;
  const float ascent = f.Ascent() / pixelScale;
  // Line spacing counts only between lines: three lines of height 40 with a spacing of 1.5 take 2
  // * 60 + 40 = 160.
  const float blockHeight = step * static_cast<float>(laid.lines.size() - 1) + lineHeight;
  const float ay = AlignmentY(alignment), ax = AlignmentX(alignment);
  // An ay of 1 puts the block's top at the rectangle's top, and 0 puts its bottom at the
  // rectangle's bottom.
  const float top = r.y + r.height * ay + blockHeight * (1 - ay);
  // Unrotated text snaps each glyph to whole pixels, so letters stay crisp.
  const bool axisAligned = m.m[0][1] == 0 && m.m[1][0] == 0 && m.m[0][0] > 0 && m.m[1][1] > 0;
  Color c = color;
  c.a *= context.alpha;

  for (std::size_t i = 0; i < laid.lines.size(); ++i) {
    const std::u32string& line = laid.lines[i];
    const float baseline = top - static_cast<float>(i) * step - ascent;
    float pen = r.x + (r.width - f.MeasureLine(line) / pixelScale) * ax;
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (k > 0) pen += f.Kerning(line[k - 1], line[k]) / pixelScale;
      const Font::Glyph& g = f.GetGlyph(line[k]);
      // A glyph without width, such as a space, adds no quad but still advances the pen below.
      if (g.width > 0) {
        const float left = pen + g.offsetX / pixelScale;
        const float gTop = baseline - g.offsetY / pixelScale;
        const float w = static_cast<float>(g.width) / pixelScale;
        const float h = static_cast<float>(g.height) / pixelScale;
        Vector2 corners[4] = {context.ToScreen({left, gTop}), context.ToScreen({left + w, gTop}),
                              context.ToScreen({left + w, gTop - h}),
                              context.ToScreen({left, gTop - h})};
        if (axisAligned) {
          // Only the first corner is rounded; the others follow from the glyph's pixel size, so
          // one texel covers one pixel.
          const Vector2 o{std::round(corners[0].x), std::round(corners[0].y)};
          const auto gw = static_cast<float>(g.width), gh = static_cast<float>(g.height);
          corners[0] = o;
          corners[1] = {o.x + gw, o.y};
          corners[2] = {o.x + gw, o.y + gh};
          corners[3] = {o.x, o.y + gh};
        }
        const Vector2 uvs[4] = {g.uv0, {g.uv1.x, g.uv0.y}, g.uv1, {g.uv0.x, g.uv1.y}};
        context.out.AddQuad(atlas, corners, uvs, c);
      }
      pen += g.advance / pixelScale;
    }
  }
}

}  // namespace engine
