// TapPlayer: what the single-tap and double-tap players share — a question
// is open while the game runs, a card is asked and taps are taken; the
// answer is the robot holding the asked card, or another robot with a card.
#pragma once

#include "autoplay/GamePlayer.h"
#include "minigames/TapGame.h"

class TapPlayer : public GamePlayer {
 public:
  bool Ready(const BaseGame& game) const override;

 protected:
  // The robot to tap for a right or a wrong answer; none when there is none.
  static TapGame::Robot* Choose(const TapGame& game, bool right, engine::Random& random);
  // A tap on the robot that the game must take (taps go off until the next step).
  static bool TapRobot(const TapGame::Robot& robot, PlayDriver& driver, std::string& error);
};
