// CardHolder: whatever shows a card on screen — a character holding it up or
// a card being dragged. The mini-games' holders live above this module; the
// card only needs to hand them its picture when it arrives late.
#pragma once

#include <memory>

#include "engine/behaviour/Behaviour.h"
#include "engine/render/Sprite.h"

class CardHolder : public engine::Behaviour {
 public:
  CardHolder() = default;
  CardHolder(const CardHolder&) = default;
  ~CardHolder() override = default;

  // Shows `picture` as the card this holder shows.
  virtual void ShowCardPicture(const std::shared_ptr<const engine::Sprite>& picture) = 0;
};
