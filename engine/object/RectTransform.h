// RectTransform: the transform of a UI object — a rectangle of `sizeDelta`
// canvas units whose `pivot` (0..1 inside the rectangle) sits at the anchor
// point of the parent's rectangle plus the local position. When the two
// anchors differ, the rectangle stretches with the parent between them.
#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Transform.h"

namespace engine {

// A rectangle in a UI object's own space: (x, y) is the bottom left corner,
// y up. Screen rectangles (y down) are RectF in the render module.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  float Right() const { return x + width; }
  float Top() const { return y + height; }
  Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  // Edges included, so a point on the border of a button still hits it.
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= Right() && p.y <= Top(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Transform {
  ENGINE_COMPONENT(RectTransform)

  template <class R>
  static void RegisterFields(R& r) {
    Transform::RegisterFields(r);
    r.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                  &RectTransform::SetAnchoredPosition);
  }

  RectTransform() = default;
  // Takes over the placement of a plain transform.
  explicit RectTransform(const Transform& from);

  // The rectangle's size: sizeDelta, plus the stretch between the anchors
  // of the parent's size when they differ.
  Vector2 Size() const;
  // Changes sizeDelta so that Size() becomes `size`.
  void SetSize(Vector2 size);
  // The rectangle in its own space, relative to the pivot (y up).
  Rect LocalRect() const;
  // The parent's rectangle size; zero when the parent is no UI object.
  Vector2 ParentSize() const;

  // The pivot's offset from the anchor reference point (the anchors
  // interpolated by the pivot, inside the parent's rectangle).
  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 anchored);

  // Corners in the space of `root` (an ancestor, usually the canvas root):
  // bottom left, top left, top right, bottom right.
  void CornersIn(const Transform& root, Vector2 out[4]) const;
  // The matrix from this object's space to the space of `root`.
  Matrix4 ToSpaceOf(const Transform& root) const;

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

 private:
  Vector2 AnchorReference() const;
};

}  // namespace engine
