/*
 * Remembers the dropped object before posting, so listeners can already read it.
 */
#include "minigames/CardDropSlot.h"

#include "core/NotificationNames.h"

void CardDropSlot::OnDrop(const engine::PointerEventData& data) {
  dropped_ = data.dragObject;
  PostNotification(NotificationNames::kOnCardDrop);
}
