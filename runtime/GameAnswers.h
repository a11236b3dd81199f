// GameAnswers: the two questions about the game state that the audio manager
// and the touch dispatcher ask — the player's sound switch and the pause flag —
// answered by whoever owns that state (the player record's manager, the game
// manager) so the askers include neither. A test's override wins over both.
#pragma once

#include <functional>

class GameAnswers {
 public:
  using Answer = std::function<bool()>;
  struct Answers {
    Answer soundEnabledForPlayer;
    Answer gamePaused;
  };

  // The current player's sound switch; on while nobody answers (no record yet).
  bool SoundEnabledForPlayer() const;
  // The game manager's isPaused; false while nobody answers.
  bool GamePaused() const;

  // Filled by the owners of the state when they are made.
  Answers provided;
  // Set by tests; an empty answer falls through to the provided one.
  Answers overrides;
};
