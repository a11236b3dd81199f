// The audio manager and the touch dispatcher read the real game state through
// the runtime's answers: the player's sound switch and the game manager's pause
// flag, each answered by its owner once it exists; a test's override wins.
#include <gtest/gtest.h>

#include "core/AudioManager.h"
#include "core/GameComponents.h"
#include "core/GameManager.h"
#include "engine/app/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

struct GameAnswersTest : ::testing::Test {
  GameAnswersTest() {
    GameRuntime::Attach(&app);
    app.GetWorld().CreateScene("Game");
  }
  ~GameAnswersTest() override { GameRuntime::Attach(nullptr); }
  engine::Application app;
};

TEST_F(GameAnswersTest, SoundFollowsThePlayersSwitchAndPauseTheGameManager) {
  const GameAnswers& answers = GameRuntime::Answers();
  EXPECT_TRUE(answers.SoundEnabledForPlayer());  // no record yet: sound on
  UserDataManager::Instance()->currentUser = UserData{};
  UserDataManager::Instance()->currentUser->isSoundEnabled = false;
  EXPECT_FALSE(answers.SoundEnabledForPlayer());
  UserDataManager::Instance()->currentUser->isSoundEnabled = true;
  EXPECT_TRUE(answers.SoundEnabledForPlayer());

  EXPECT_FALSE(answers.GamePaused());
  GameManager::Instance()->isPaused = true;
  EXPECT_TRUE(answers.GamePaused());
}

TEST_F(GameAnswersTest, AnOverrideWinsOverTheOwnerAndADestroyedOwnerAnswersTheDefault) {
  GameManager::Instance()->isPaused = true;
  GameRuntime::Answers().overrides.gamePaused = [] { return false; };
  EXPECT_FALSE(GameRuntime::Answers().GamePaused());
  GameRuntime::Answers().overrides.gamePaused = nullptr;
  EXPECT_TRUE(GameRuntime::Answers().GamePaused());

  UserDataManager::Instance()->currentUser->isSoundEnabled = false;
  UserDataManager::Instance()->Owner().Destroy();
  app.Step();
  EXPECT_TRUE(GameRuntime::Answers().SoundEnabledForPlayer());  // the record went with it
}

TEST_F(GameAnswersTest, SceneFilesMayNameTheGameComponents) {
  engine::ComponentRegistry registry;
  RegisterGameComponents(registry);
  EXPECT_NE(registry.Find("AudioManager"), nullptr);
  EXPECT_NE(registry.Find("TouchDispatcher"), nullptr);
}

}  // namespace
