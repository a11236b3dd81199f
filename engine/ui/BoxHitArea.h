// BoxHitArea: makes a world object (a sprite, not a UI element) hittable by
// the pointer — a box of `size` centred `offset` from the object's origin,
// in its own space, seen through the main camera.
#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace engine {

class BoxHitArea : public Component {
  ENGINE_COMPONENT(BoxHitArea)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("size", &BoxHitArea::size).Field("offset", &BoxHitArea::offset);
  }

  // `local` is a point in the object's space.
  bool Contains(Vector2 local) const {
    const Vector2 d = local - offset;
    return d.x >= -size.x / 2 && d.x <= size.x / 2 && d.y >= -size.y / 2 && d.y <= size.y / 2;
  }

  Vector2 size{100, 100};
  Vector2 offset{};
};

}  // namespace engine
