// GameStateProbe: the tests' hand on a game controller's run-time state, for
// the few cases that set up a moment no tap can reach quickly (a card put
// in as the next word, a score just under the goal, a belt stepped by hand).
// Everything else is read through the controllers' own accessors.
#pragma once

#include "game/BaseGame.h"
#include "minigames/ReviewGame.h"

struct GameStateProbe {
  static BaseGame::CardPtr& CurrentCard(BaseGame& g) { return g.currentCard; }
  static int& Score(BaseGame& g) { return g.score; }
  static bool& GameWon(BaseGame& g) { return g.gameWon; }
  static bool& MistakeIsMade(BaseGame& g) { return g.mistakeIsMade; }
  static int& Multiplier(BaseGame& g) { return g.multiplier; }
  static std::vector<BaseGame::SpritePtr>& RuntimeAchievements(BaseGame& g) {
    return g.runtimeAchievements;
  }
  static std::vector<BaseGame::CardPtr>& CardsOnScreen(BaseGame& g) { return g.cardsOnScreen; }
  static std::vector<BaseGame::CardPtr>& CardsOnDeck(BaseGame& g) { return g.cardsOnDeck; }
  static int& ConsecutiveHit(BaseGame& g) { return g.consecutiveHit; }

  static bool& ConveyorRunning(ReviewGame& g) { return g.conveyorRunning; }
  static float& TrackedGearTime(ReviewGame& g) { return g.trackedGearTime; }
  static int& CurrentSpeed(ReviewGame& g) { return g.currentSpeed; }
  static int& TrackedSpeedStage(ReviewGame& g) { return g.trackedSpeedStage; }
  static int& CharacterPadding(ReviewGame& g) { return g.characterPadding; }
  static int& Life(ReviewGame& g) { return g.life; }
  static ReviewGame::RobotHandle& LastItemOnRight(ReviewGame& g) { return g.lastItemOnRight; }
  static ReviewGame::RobotHandle& LastItemOnLeft(ReviewGame& g) { return g.lastItemOnLeft; }
};
