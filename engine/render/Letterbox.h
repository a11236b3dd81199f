// Letterbox: where the game's 16:9 picture sits in a window of any shape.
// Canvas units (the 1920 x 1080 reference, origin at the centre, y up) are
// scaled uniformly to fit and centred; the rest of the window is bars.
#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/render/DrawList.h"

namespace engine {

class Letterbox {
 public:
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;

  // The picture of `aspect` (width / height) fitted into a window of pixels.
  static Letterbox Fit(int windowWidth, int windowHeight, float aspect = 16.0f / 9.0f);

  // Screen pixels per canvas unit.
  float Scale() const { return scale_; }
  // The picture's rectangle in screen pixels.
  const RectF& Content() const { return content_; }
  int WindowWidth() const { return windowWidth_; }
  int WindowHeight() const { return windowHeight_; }
  // The bars (none, or two on opposite sides) in screen pixels.
  std::vector<RectF> Bars() const;

  Vector2 CanvasToScreen(Vector2 canvas) const;
  Vector2 ScreenToCanvas(Vector2 screen) const;

 private:
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  float scale_ = 1;
  RectF content_;
};

}  // namespace engine
