/*
 * Stores the dropped object before posting, so observers can already read it through Dropped.
 */
#include "minigames/CardDropSlot.h"

void CardDropSlot::OnDrop(const engine::PointerEventData& data) {
  dropped_ = data.dragObject;
  PostNotification("OnCardDrop");
}
