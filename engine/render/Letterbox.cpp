/*
 * Fits a picture of a given aspect into a window, then derives the rest from that one rectangle.
 * Fit computes the rectangle and scale, Bars covers what is left over, and the two point
 * conversions undo each other.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(int windowWidth, int windowHeight, float aspect) {
  Letterbox l;
  l.windowWidth_ = std::max(1, windowWidth);
  l.windowHeight_ = std::max(1, windowHeight);
  // Written as a negation so that NaN, which fails every comparison, also falls back to the
  // reference aspect.
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = kReferenceWidth / kReferenceHeight;
  const float w = static_cast<float>(l.windowWidth_), h = static_cast<float>(l.windowHeight_);
  float contentW = w, contentH = w / aspect;
  // Full width is tried first, and height limits only if that is too tall: 2000 x 900 at 16:9
  // would need 1125 rows, so the picture becomes 1600 x 900 with x = 200.
  if (contentH > h) {
    contentH = h;
    contentW = h * aspect;
  }
  // Whole pixels, so bars and picture never overlap or leave a seam.
  contentW = std::round(contentW);
  contentH = std::round(contentH);
  l.content_ = {std::floor((w - contentW) / 2), std::floor((h - contentH) / 2), contentW, contentH};
  l.scale_ = std::min(contentW / kReferenceWidth, contentH / kReferenceHeight);
  return l;
}

std::vector<RectF> Letterbox::Bars() const {
  std::vector<RectF> bars;
  const float w = static_cast<float>(windowWidth_), h = static_cast<float>(windowHeight_);
  const RectF& c = content_;
  if (c.x > 0) {
    bars.push_back({0, 0, c.x, h});
    bars.push_back({c.x + c.width, 0, w - c.x - c.width, h});
  }
  if (c.y > 0) {
    bars.push_back({0, 0, w, c.y});
    bars.push_back({0, c.y + c.height, w, h - c.y - c.height});
  }
  return bars;
}

Vector2 Letterbox::CanvasToScreen(Vector2 p) const {
  return {content_.x + content_.width / 2 + p.x * scale_,
          content_.y + content_.height / 2 - p.y * scale_};
}

Vector2 Letterbox::ScreenToCanvas(Vector2 s) const {
  return {(s.x - content_.x - content_.width / 2) / scale_,
          (content_.y + content_.height / 2 - s.y) / scale_};
}

}  // namespace engine
