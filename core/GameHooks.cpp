#include "core/GameHooks.h"

#include <utility>

#include "core/GameManager.h"
#include "core/GameRuntime.h"
#include "progress/UserDataManager.h"

namespace {

struct Overrides {
  std::function<bool()> soundEnabled;
  std::function<bool()> paused;
};

Overrides& Current() {
  static Overrides overrides = [] {
    // A test's replacement must not leak into the next application.
    GameRuntime::OnAttach([] { Current() = {}; });
    return Overrides{};
  }();
  return overrides;
}

// The real game state: the player's sound switch (on until a record is
// loaded) and the game manager's pause flag.
bool RealSoundEnabledForPlayer() {
  UserDataManager* manager = UserDataManager::Instance();
  return !manager || !manager->currentUser || manager->currentUser->isSoundEnabled;
}

bool RealGamePaused() {
  GameManager* game = GameManager::Instance();
  return game && game->isPaused;
}

}  // namespace

bool IsSoundEnabledForPlayer() {
  const auto& answer = Current().soundEnabled;
  return answer ? answer() : RealSoundEnabledForPlayer();
}

bool IsGamePaused() {
  const auto& answer = Current().paused;
  return answer ? answer() : RealGamePaused();
}

void OverrideSoundEnabledForPlayer(std::function<bool()> answer) {
  Current().soundEnabled = std::move(answer);
}

void OverrideGamePaused(std::function<bool()> answer) { Current().paused = std::move(answer); }
