// DragPlayer: the drag-and-drop game — a real drag through the pointer: a
// press on a shelf card, moves in steps across the screen, a release on the
// scale's drop target. A right answer drags the asked word's card, a wrong
// one another card, which flies back to the shelf.
#pragma once

#include "autoplay/GamePlayer.h"

class DragPlayer : public GamePlayer {
 public:
  // Game seconds a dropped card's add animation or return may take.
  static constexpr double kSettleTimeout = 5;

  const char* Name() const override { return "drag"; }
  bool Plays(const BaseGame& game) const override;
  // A word is asked, no card is in the air or on its way back, the add
  // animation is over and taps are taken.
  bool Ready(const BaseGame& game) const override;
  bool Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
              std::string& error) override;
};
