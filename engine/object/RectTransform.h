// RectTransform: the transform of a UI object — a rectangle of `sizeDelta`
// canvas units whose `pivot` (0..1 inside the rectangle) sits at the anchor
// point of the parent's rectangle plus the local position. When the two
// anchors differ, the rectangle stretches with the parent between them.
#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Transform.h"

namespace engine {

class RectTransform : public Transform {
  ENGINE_COMPONENT(RectTransform)

  template <class R>
  static void RegisterFields(R& r) {
    Transform::RegisterFields(r);
    r.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta);
  }

  RectTransform() = default;
  // Takes over the placement of a plain transform.
  explicit RectTransform(const Transform& from);

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
};

}  // namespace engine
