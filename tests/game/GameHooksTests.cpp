// The audio manager and the touch dispatcher read the real game state: the
// player's sound switch and the game manager's pause flag.
#include <gtest/gtest.h>

#include "core/AudioManager.h"
#include "core/GameComponents.h"
#include "core/GameHooks.h"
#include "core/GameManager.h"
#include "core/GameRuntime.h"
#include "engine/app/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "progress/UserDataManager.h"

namespace {

struct GameHooksTest : ::testing::Test {
  GameHooksTest() {
    GameRuntime::Attach(&app);
    app.GetWorld().CreateScene("Game");
  }
  ~GameHooksTest() override { GameRuntime::Attach(nullptr); }
  engine::Application app;
};

TEST_F(GameHooksTest, SoundFollowsThePlayersSwitchAndPauseTheGameManager) {
  EXPECT_TRUE(IsSoundEnabledForPlayer());  // no record yet: sound on
  UserDataManager::Instance()->currentUser = UserData{};
  UserDataManager::Instance()->currentUser->isSoundEnabled = false;
  EXPECT_FALSE(IsSoundEnabledForPlayer());
  UserDataManager::Instance()->currentUser->isSoundEnabled = true;
  EXPECT_TRUE(IsSoundEnabledForPlayer());

  EXPECT_FALSE(IsGamePaused());
  GameManager::Instance()->isPaused = true;
  EXPECT_TRUE(IsGamePaused());
}

TEST_F(GameHooksTest, SceneFilesMayNameTheGameComponents) {
  engine::ComponentRegistry registry;
  RegisterGameComponents(registry);
  EXPECT_NE(registry.Find("AudioManager"), nullptr);
  EXPECT_NE(registry.Find("TouchDispatcher"), nullptr);
}

}  // namespace
