// CanvasGroup: fades and gates a whole subtree — its alpha multiplies down
// the tree, `interactable` off disables the buttons below it, and
// `blocksRaycasts` off makes the subtree invisible to pointer hits (so a
// dragged card lets the pointer reach what lies under it).
#pragma once

#include "engine/object/Component.h"

namespace engine {

class CanvasGroup : public Component {
  ENGINE_COMPONENT(CanvasGroup)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  }

  // Product of the live groups' alphas from `object` up to the root.
  static float AlphaAt(const SceneObject& object);
  // False when a live group on `object` or an ancestor is not interactable.
  static bool InteractableAt(const SceneObject& object);

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace engine
