// CardDropSlot: the drop target of the drag-and-drop game, moved by the game
// to the scale's free place. A drop on it posts "OnCardDrop" and remembers
// which object was dropped, so the game counts only the card it saw lifted.
#pragma once

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/PointerHandlers.h"

class CardDropSlot : public engine::Behaviour, public engine::DropHandler {
  ENGINE_COMPONENT(CardDropSlot)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("SlotId", &CardDropSlot::SlotId);
  }

  CardDropSlot() = default;
  CardDropSlot(const CardDropSlot&) = default;
  ~CardDropSlot() override = default;

  int SlotId = 0;

  void OnDrop(const engine::PointerEventData& data) override;
  // The object whose drag ended on the slot last; none before any drop.
  engine::SceneObject* Dropped() const { return dropped_.Get(); }

 private:
  engine::Handle<engine::SceneObject> dropped_;
};
