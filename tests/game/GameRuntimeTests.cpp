// The one reset: attaching the next application forgets every piece of
// process-wide state the last one left behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "core/SplashScript.h"
#include "engine/app/Application.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace {

// Checks that process-wide game state lives only as long as the application it belongs to. The
// fixture owns two applications, and the table test dirties one piece of state under the first,
// attaches the second and reads that piece back. Two further tests cover a reset with nothing
// attached afterwards, and an old application destroyed while a newer one is attached.
struct GameRuntimeTest : ::testing::Test {
  GameRuntimeTest() {
    first.GetWorld().CreateScene("First");
    second.GetWorld().CreateScene("Second");
  }
  // Runs before the members are destroyed, so the runtime lets go of both applications while they
  // still exist.
  ~GameRuntimeTest() override { GameRuntime::Attach(nullptr); }

  engine::test::TempFolder folder;
  engine::Application first;
  engine::Application second;
  // Written by the first table row under the first application and compared by that same row under
  // the second.
  GameManager* firstGame = nullptr;
};

TEST_F(GameRuntimeTest, AttachingTheNextApplicationForgetsEveryPiece) {
  struct Case {
    const char* piece;
    std::function<void(GameRuntimeTest&)> set;
    // Read back after the reset, in the second application.
    std::function<bool(GameRuntimeTest&)> forgotten;
  };
  const Case cases[] = {
      {"a manager", [](GameRuntimeTest& t) { t.firstGame = GameManager::Instance(); },
       [](GameRuntimeTest& t) {
         GameManager* game = GameManager::Instance();
         // The first application is still alive and keeps its manager, so a differing address
         // means a new object and not reused memory.
         return game && game != t.firstGame && game->GetWorld() == &t.second.GetWorld();
       }},
      {"a manager's quitting flag",
       [](GameRuntimeTest& t) {
         GameManager::Instance()->Owner().Destroy();
         t.first.Step();
         // A fatal assertion here leaves only this lambda; the loop still goes on to the row's
         // read-back.
         ASSERT_EQ(GameManager::Instance(), nullptr);  // quitting: never made again
       },
       [](GameRuntimeTest&) { return GameManager::Instance() != nullptr; }},
      {"the pause answer of the game manager",
       [](GameRuntimeTest&) { GameManager::Instance()->isPaused = true; },
       [](GameRuntimeTest&) { return !GameRuntime::Answers().GamePaused(); }},
      {"a test's override of an answer",
       [](GameRuntimeTest&) {
         // The read-back expects true, so an override that survived would show up as false.
         GameRuntime::Answers().overrides.soundEnabledForPlayer = [] { return false; };
       },
       [](GameRuntimeTest&) { return GameRuntime::Answers().SoundEnabledForPlayer(); }},
      {"the data folder",
       [](GameRuntimeTest& t) { UserDataManager::SetDataFolder(t.folder.Path().string()); },
       [](GameRuntimeTest& t) {
         return UserDataManager::DataFolder() != t.folder.Path().string();
       }},
      {"the save file's name and path",
       [](GameRuntimeTest& t) {
         // Set again because the attaches since the row above have already dropped that folder.
         UserDataManager::SetDataFolder(t.folder.Path().string());
         UserDataManager::LoadUserData("kx1", {}, {});
         ASSERT_FALSE(UserDataManager::SaveFilePath().empty());
       },
       [](GameRuntimeTest&) {
         // With no name chosen nothing is saved, rather than the last book's file.
         return UserDataManager::SaveFilePath().empty() && !UserDataManager::SaveAvailable();
       }},
      {"the last save error",
       [](GameRuntimeTest&) {
         // With the user data cleared the save fails, which leaves an error for the reset to
         // forget.
         UserDataManager::ClearUserData();
         ASSERT_FALSE(UserDataManager::SaveUserData());
         ASSERT_FALSE(UserDataManager::LastSaveError().empty());
       },
       [](GameRuntimeTest&) { return UserDataManager::LastSaveError().empty(); }},
      {"the command line's book", [](GameRuntimeTest&) { SplashScript::SetBookIdOverride("kx9"); },
       [](GameRuntimeTest&) { return SplashScript::BookIdOverride().empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    // From the second pass on, this also drops whatever the previous row's read-back created under
    // the second application.
    GameRuntime::Attach(&first);
    c.set(*this);
    GameRuntime::Attach(&second);
    // Non-fatal, so one surviving piece doesn't hide the rows after it.
    EXPECT_TRUE(c.forgotten(*this));
  }
}

TEST_F(GameRuntimeTest, ResetAloneLeavesNoApplicationAndNoManager) {
  GameRuntime::Attach(&first);
  ASSERT_NE(GameManager::Instance(), nullptr);
  GameRuntime::Reset();
  EXPECT_EQ(GameRuntime::Application(), nullptr);
  EXPECT_EQ(GameRuntime::World(), nullptr);
  // Asking for the manager with no application attached gives null instead of making one.
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

TEST_F(GameRuntimeTest, AnOldApplicationTornDownLaterDoesNotStopTheNewManagers) {
  // Held by pointer so that its destruction can be timed after the second attach.
  auto old = std::make_unique<engine::Application>();
  old->GetWorld().CreateScene("Old");
  GameRuntime::Attach(old.get());
  ASSERT_NE(GameManager::Instance(), nullptr);
  GameRuntime::Attach(&second);
  GameManager* fresh = GameManager::Instance();
  ASSERT_NE(fresh, nullptr);
  old.reset();  // its manager is destroyed now, with the new one attached
  // Comparing with the earlier pointer catches both a null answer and a silently remade manager.
  EXPECT_EQ(GameManager::Instance(), fresh);
}

}  // namespace
