// Button: turns a click on its object (which needs a Graphic to be hit)
// into a call — an action set in code with its owner, and the operation
// `clickOperation` of the component `clickTarget` for scenes. A button that
// is not interactable, or lies under a canvas group that is not, ignores
// clicks. A click action that throws is logged; the frame goes on.
#pragma once

#include <functional>
#include <string>

#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/time/OwnedAction.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Button : public Component, public PointerClickHandler {
  ENGINE_COMPONENT(Button)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("interactable", &Button::interactable)
        .Field("clickTarget", &Button::clickTarget)
        .Field("clickOperation", &Button::clickOperation);
  }

  // Live, interactable, and no canvas group above it says otherwise.
  bool IsInteractable() const;
  // Clicks the button as the pointer would; false when it ignored the click.
  bool Click();

  // The action a click runs while `owner` lives (scripts: Behaviour::OnClick).
  // Replaces the one set before.
  void SetOnClick(Component& owner, std::function<void()> action) {
    onClick_ = OwnedAction<void()>(owner, std::move(action));
  }
  void ClearOnClick() { onClick_.Reset(); }

  void OnPointerClick(const PointerEventData& data) override;

  bool interactable = true;
  Handle<Component> clickTarget;
  std::string clickOperation;

 private:
  // Logs what `call` throws, as an error of this button.
  template <class F>
  void Guarded(const char* what, F&& call);

  OwnedAction<void()> onClick_;
};

}  // namespace engine
