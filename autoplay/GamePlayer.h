// GamePlayer: how the bot answers one kind of mini-game. The bot finds the
// scene's controller, asks each player whether it plays that game, and
// leaves the questions to the one that does; the intro, the map, the
// tutorials, the pause popup and the end popups are the bot's own.
// Players: SingleTapPlayer, DoubleTapPlayer, DragPlayer and ReviewPlayer.
#pragma once

#include <string>

#include "engine/base/Random.h"

class BaseGame;
class PlayDriver;

class GamePlayer {
 public:
  virtual ~GamePlayer() = default;

  // A short name for the summary and for the messages of a stuck run.
  virtual const char* Name() const = 0;
  // Whether this player knows the game this controller runs.
  virtual bool Plays(const BaseGame& game) const = 0;
  // A question waits for its answer and taps are taken.
  virtual bool Ready(const BaseGame& game) const = 0;
  // Answers the open question right or wrong by taps; false with the reason
  // when the taps could not be made or were not taken.
  virtual bool Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
                      std::string& error) = 0;
  // A game that ends only by mistakes (the review) is ended on purpose after
  // a while: true when the open question is to be missed so. Such a miss is
  // made by Answer(wrong) and is not counted among the bot's answers.
  virtual bool MissOnPurpose(BaseGame&) { return false; }
};
