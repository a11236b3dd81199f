// Button: turns a click on its object (which needs a Graphic to be hit)
// into a call — `onClick` set in code, and the operation `clickOperation`
// of the component `clickTarget` for scenes. A button that is not
// interactable, or lies under a canvas group that is not, ignores clicks.
#pragma once

#include <functional>
#include <string>

#include "engine/object/Component.h"
#include "engine/object/Handle.h"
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

  void OnPointerClick(const PointerEventData& data) override;

  bool interactable = true;
  std::function<void()> onClick;  // set in code
  Handle<Component> clickTarget;
  std::string clickOperation;
};

}  // namespace engine
