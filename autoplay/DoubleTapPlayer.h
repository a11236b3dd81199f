// DoubleTapPlayer: the double-tap game — the first tap turns a robot's card
// up, a second tap on the same robot answers with it.
#pragma once

#include "autoplay/TapPlayer.h"

class DoubleTapPlayer : public TapPlayer {
 public:
  // Game seconds a turned card may take before taps come back.
  static constexpr double kTurnTimeout = 3;

  const char* Name() const override { return "double tap"; }
  bool Plays(const BaseGame& game) const override;
  bool Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
              std::string& error) override;
};
