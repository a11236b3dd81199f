/*
 * Answers a question with two taps on one robot: Choose picks it, TapRobot makes each tap, and
 * between them the code waits for the window manager to take interaction again, which a taken tap
 * switches off. When the chosen card is already up, one tap is enough.
 */
#include "autoplay/DoubleTapPlayer.h"

#include "core/WindowManager.h"
#include "minigames/DoubleTapGame.h"
#include "play/PlayDriver.h"

bool DoubleTapPlayer::Plays(const BaseGame& game) const {
  return dynamic_cast<const DoubleTapGame*>(&game) != nullptr;
}

bool DoubleTapPlayer::Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
                             std::string& error) {
  auto& g = static_cast<TapGame&>(game);
  const TapGame::Robot* robot = Choose(g, right, random);
  if (!robot) {
    error = right ? "no robot holds the asked card" : "no other robot holds a card";
    return false;
  }
  // A card already turned up (left so by an earlier tap) is chosen at once.
  if (g.TappedChar().Get() != robot) {
    if (!TapRobot(*robot, driver, error)) return false;
    if (!driver.WaitUntil(
            [] {
              const WindowManager* windows = WindowManager::Instance();
              return windows && windows->gameInteractionEnabled;
            },
            "the card of " + robot->Owner().Path() + " to turn up", kTurnTimeout, error))
      return false;
    // Interaction coming back does not prove the card turned, so the game's own record is checked
    // before the answering tap.
    if (g.TappedChar().Get() != robot) {
      error = "the first tap on " + robot->Owner().Path() + " did not turn its card up";
      return false;
    }
  }
  return TapRobot(*robot, driver, error);
}
