#include "engine/ui/Button.h"

#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAt(Owner());
}

template <class F>
void Button::Guarded(const char* what, F&& call) {
  std::string failure;
  try {
    call();
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  if (World* world = GetWorld())
    world->GetLog().Error(std::string("Exception in the ") + what + " of button " + Owner().Path() +
                          ": " + failure);
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  // The action may destroy this button: a handle tells whether it is still here.
  const Handle<Component> self(*this);
  Guarded("click action", [this] { onClick_(); });
  if (!self || clickOperation.empty()) return true;
  if (Component* target = clickTarget.Get(); target && !target->IsDestroyPending()) {
    bool found = true;
    Guarded("click operation", [&] {
      found = target->CallOperation(clickOperation);
      // A file names the target by its object, so it arrives as the object's
      // transform: the operation is then the first one of its other components.
      if (found || !dynamic_cast<Transform*>(target)) return;
      for (const auto& other : target->Owner().Components()) {
        if (other.get() == target || other->IsDestroyPending()) continue;
        if ((found = other->CallOperation(clickOperation))) return;
      }
    });
    if (!found && self)
      if (World* world = GetWorld())
        world->GetLog().Warning("button " + Owner().Path() + ": " + target->Type().Name() +
                                " has no operation \"" + clickOperation + "\"");
  }
  return true;
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace engine
