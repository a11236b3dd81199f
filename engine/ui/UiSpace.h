// UiSpace: conversions between screen pixels (origin top left, y down),
// canvas units (the 1920 x 1080 reference, origin at the centre, y up) and
// the own space of a UI element. An element's canvas space is the inverse
// of its canvas root's placement times its own.
#pragma once

#include "engine/base/Matrix4.h"
#include "engine/base/Vector3.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"

namespace engine {

class RectTransform;
class Transform;

class UiSpace {
 public:
  static Vector2 ScreenPointToCanvas(Vector2 screen, const Letterbox& letterbox) {
    return letterbox.ScreenToCanvas(screen);
  }
  static Vector2 CanvasPointToScreen(Vector2 canvas, const Letterbox& letterbox) {
    return letterbox.CanvasToScreen(canvas);
  }
  // From the element's own space to canvas units of its canvas (its world
  // placement when it is on no canvas).
  static Matrix4 ToCanvas(const Transform& element);
  // A screen point in the element's own space (y up, relative to its pivot).
  static Vector2 ScreenPointToLocal(const RectTransform& element, Vector2 screen,
                                    const Letterbox& letterbox);
  static bool ContainsScreenPoint(const RectTransform& element, Vector2 screen,
                                  const Letterbox& letterbox);
  // The screen rectangle around the element (its bounding box when rotated).
  static RectF ScreenBounds(const RectTransform& element, const Matrix4& toCanvas,
                            const Letterbox& letterbox);
};

}  // namespace engine
