// StandInPlayer: plays the stand-in game (three big picture buttons) by a tap
// on the button with the asked card, or on one of the others. It also plays
// the scenes whose own game has not landed yet and that run the stand-in.
#pragma once

#include "autoplay/GamePlayer.h"

class StandInPlayer : public GamePlayer {
 public:
  const char* Name() const override { return "stand-in"; }
  bool Plays(const BaseGame& game) const override;
  bool Ready(const BaseGame& game) const override;
  bool Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
              std::string& error) override;
};
