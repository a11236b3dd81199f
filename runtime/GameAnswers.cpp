/*
 * Calls the override if one is set, else the provided answer, else returns a fixed default: sound
 * on and not paused.
 */
#include "runtime/GameAnswers.h"

namespace {

bool Ask(const GameAnswers::Answer& first, const GameAnswers::Answer& second, bool fallback) {
  if (first) return first();
  if (second) return second();
  return fallback;
}

}  // namespace

bool GameAnswers::SoundEnabledForPlayer() const {
  return Ask(overrides.soundEnabledForPlayer, provided.soundEnabledForPlayer, true);
}

bool GameAnswers::GamePaused() const {
  return Ask(overrides.gamePaused, provided.gamePaused, false);
}
