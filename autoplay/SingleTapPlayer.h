// SingleTapPlayer: the single-tap game — one tap on a robot answers.
#pragma once

#include "autoplay/TapPlayer.h"

class SingleTapPlayer : public TapPlayer {
 public:
  const char* Name() const override { return "single tap"; }
  bool Plays(const BaseGame& game) const override;
  bool Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
              std::string& error) override;
};
