/*
 * Answers with one tap: the base class picks the robot and taps it, and this class only recognises
 * the game and words the error when nothing can be picked.
 */
#include "autoplay/SingleTapPlayer.h"

#include "minigames/SingleTapGame.h"

bool SingleTapPlayer::Plays(const BaseGame& game) const {
  return dynamic_cast<const SingleTapGame*>(&game) != nullptr;
}

bool SingleTapPlayer::Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
                             std::string& error) {
  const TapGame::Robot* robot = Choose(static_cast<TapGame&>(game), right, random);
  if (!robot) {
    error = right ? "no robot holds the asked card" : "no other robot holds a card";
    return false;
  }
  return TapRobot(*robot, driver, error);
}
