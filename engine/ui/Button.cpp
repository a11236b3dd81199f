#include "engine/ui/Button.h"

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAt(Owner());
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  // A copy: the handler may replace onClick or destroy this button.
  if (std::function<void()> handler = onClick) handler();
  if (!clickOperation.empty()) {
    if (Component* target = clickTarget.Get()) {
      if (!target->CallOperation(clickOperation))
        if (World* world = GetWorld())
          world->GetLog().Warning("button " + Owner().Path() + ": " + target->Type().Name() +
                                  " has no operation \"" + clickOperation + "\"");
    }
  }
  return true;
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace engine
