// GameHooks: the two answers from the game state that the audio manager and
// the touch dispatcher need, kept behind free functions so these pieces do not
// include the player record or the game manager. Tests may replace an answer;
// every GameRuntime::Attach puts the real one back.
#pragma once

#include <functional>

// The current player's sound switch (UserData.isSoundEnabled).
bool IsSoundEnabledForPlayer();
// GameManager.isPaused.
bool IsGamePaused();

// Replaces an answer until the next GameRuntime::Attach; an empty function
// restores the real one.
void OverrideSoundEnabledForPlayer(std::function<bool()> answer);
void OverrideGamePaused(std::function<bool()> answer);
