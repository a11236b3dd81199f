/*
 * Answers a picture question by tapping one button. Ready holds back until the game takes input
 * and the pictures are in place; Answer then gathers the slots that fit, picks one at random and
 * taps its button by scene path. The slot number ties shownCards, answerImages and answerButtons
 * together, so the three must keep the same order.
 */
#include "autoplay/StandInPlayer.h"

#include <vector>

#include "core/WindowManager.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/StandInGame.h"
#include "play/PlayDriver.h"

bool StandInPlayer::Plays(const BaseGame& game) const {
  return dynamic_cast<const StandInGame*>(&game) != nullptr;
}

bool StandInPlayer::Ready(const BaseGame& game) const {
  const auto& g = static_cast<const StandInGame&>(game);
  const WindowManager* windows = WindowManager::Instance();
  if (!g.questionOpen || !g.gameIsRunning || g.IsPaused() || g.HasEnded() || !g.currentCard ||
      !windows || !windows->gameInteractionEnabled)
    return false;
  // A child answers what it sees: every shown button has its picture.
  for (std::size_t slot = 0; slot < g.shownCards.size(); ++slot) {
    if (slot >= g.answerImages.size()) return false;
    const engine::Image* image = g.answerImages[slot].Get();
    if (!image || !image->sprite) return false;
  }
  return true;
}

bool StandInPlayer::Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
                           std::string& error) {
  auto& g = static_cast<StandInGame&>(game);
  std::vector<std::size_t> slots;
  // With the asked card in slot 1 of three, a right answer leaves slot 1 and a wrong one leaves 0
  // and 2.
  for (std::size_t slot = 0; slot < g.shownCards.size() && slot < g.answerButtons.size(); ++slot)
    if ((g.shownCards[slot] == g.currentCard) == right) slots.push_back(slot);
  if (slots.empty()) {
    error = right ? "no button shows the asked card" : "every button shows the asked card";
    return false;
  }
  const std::size_t slot =
      slots[static_cast<std::size_t>(random.Range(0, static_cast<int>(slots.size())))];
  const engine::Button* button = g.answerButtons[slot].Get();
  if (!button) {
    error = "answer button " + std::to_string(slot + 1) + " is gone";
    return false;
  }
  if (!driver.Tap(button->Owner().Path(), error)) return false;
  // The game must have closed the question by the time Tap returns; one still open counts as a
  // missed tap.
  if (g.questionOpen) {
    error = "the tap on " + button->Owner().Path() + " did not reach the answer";
    return false;
  }
  return true;
}
