// CardHolder: whatever shows a card on screen — a character holding it up or
// a card being dragged. The mini-games' holders live above this module; the
// card only needs to hand them its picture when it arrives late. Any holder
// can wiggle, to point its card out to a child who has waited long.
#pragma once

#include <memory>

#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/render/Sprite.h"

class CardHolder : public engine::Behaviour {
 public:
  // The wiggle: this long, this many swings, at most this many degrees.
  static constexpr float kWiggleSeconds = 0.6f;
  static constexpr float kWiggleSwings = 2;
  static constexpr float kWiggleDegrees = 6;

  CardHolder() = default;
  CardHolder(const CardHolder&) = default;
  ~CardHolder() override = default;

  // Shows `picture` as the card this holder shows.
  virtual void ShowCardPicture(const std::shared_ptr<const engine::Sprite>& picture) = 0;

  // A small wiggle that ends exactly at the rotation the holder had; asked
  // again while it wiggles, it lets the wiggle run on.
  void Wiggle();
  bool IsWiggling() const { return wiggling_; }

 private:
  bool wiggling_ = false;
  engine::Vector3 restRotation_{};
};
