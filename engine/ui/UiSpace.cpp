/*
 * Converts between screen pixels, canvas units and an element's own space. ToCanvas supplies the
 * element's matrix, the point tests apply its inverse, and ScreenBounds takes the matrix from its
 * caller and goes the other way.
 */
#include "engine/ui/UiSpace.h"

#include <algorithm>

#include "engine/object/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace engine {

Matrix4 UiSpace::ToCanvas(const Transform& element) {
  // Dividing out the canvas root's placement means that moving the root in the world does not
  // shift its elements on screen.
  const Canvas* canvas = Canvas::Of(element.Owner());
  return canvas ? canvas->WorldToCanvas() * element.LocalToWorld() : element.LocalToWorld();
}

Vector2 UiSpace::ScreenPointToLocal(const RectTransform& element, Vector2 screen,
                                    const Letterbox& letterbox) {
  const Vector2 c = letterbox.ScreenToCanvas(screen);
  const Vector3 local = ToCanvas(element).AffineInverse().TransformPoint({c.x, c.y, 0});
  return {local.x, local.y};
}

bool UiSpace::ContainsScreenPoint(const RectTransform& element, Vector2 screen,
                                  const Letterbox& letterbox) {
  return element.LocalRect().Contains(ScreenPointToLocal(element, screen, letterbox));
}

RectF UiSpace::ScreenBounds(const RectTransform& element, const Matrix4& toCanvas,
                            const Letterbox& letterbox) {
  const Rect r = element.LocalRect();
  // All four corners are needed, since after a rotation two opposite ones no longer span the box.
  const Vector2 local[4] = {{r.x, r.y}, {r.x, r.Top()}, {r.Right(), r.Top()}, {r.Right(), r.y}};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector3 c = toCanvas.TransformPoint({local[i].x, local[i].y, 0});
    const Vector2 s = letterbox.CanvasToScreen({c.x, c.y});
    // The first corner starts the box; starting from the zeros would stretch it to the screen's
    // origin.
    x0 = i == 0 ? s.x : std::min(x0, s.x);
    y0 = i == 0 ? s.y : std::min(y0, s.y);
    x1 = i == 0 ? s.x : std::max(x1, s.x);
    y1 = i == 0 ? s.y : std::max(y1, s.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
