/*
 * Combines group settings by climbing from an object to its root, starting with the object itself;
 * disabled groups count for nothing, and without groups the results are 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace engine {

float CanvasGroup::AlphaAt(const SceneObject& object) {
  float a = 1;
  for (const SceneObject* o = &object; o; o = o->Parent())
    for (const CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->IsActiveAndEnabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
  return a;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->Parent())
    for (const CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->IsActiveAndEnabled() && !g->interactable) return false;
  return true;
}

}  // namespace engine
