// The single-instance managers: made once and kept across scene changes,
// found when a scene already has one, and never made again while quitting.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "runtime/GameRuntime.h"
#include "runtime/Singleton.h"

namespace {

// Adds nothing of its own, so what these tests see comes from the Singleton template alone. The
// class name matters: it appears in the object name "(singleton) TestManager" and in the expected
// log lines, so renaming it means changing those strings.
class TestManager : public Singleton<TestManager> {
  ENGINE_COMPONENT(TestManager)
};

// The sink is added before the runtime is attached, so whatever attaching or a first access logs
// is captured too. Tests then act on the world through app and read the outcome from log.
struct SingletonTest : ::testing::Test {
  SingletonTest() {
    app.GetLog().AddSink(log);
    GameRuntime::Attach(&app);
  }
  // A destructor's body runs before the members are destroyed, so the runtime lets go of the
  // application while it still exists.
  ~SingletonTest() override { GameRuntime::Attach(nullptr); }

  // Declared before app, so it is constructed first and destroyed after it.
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::Application app;
};

TEST_F(SingletonTest, TheFirstAccessMakesAPersistentInstanceAndLaterOnesReturnIt) {
  auto& scene = app.GetWorld().CreateScene("Boot");
  TestManager* first = TestManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Owner().Name(), "(singleton) TestManager");
  EXPECT_TRUE(log->Contains(
      "[Singleton] An instance of TestManager is needed in the scene, so '(singleton) "
      "TestManager' was created with MarkPersistent."));
  // Drops the creation message, so the empty check at the end covers just the unload, the step and
  // the second access.
  log->Clear();
  app.GetWorld().UnloadScene(scene);
  app.Step(1);
  EXPECT_EQ(TestManager::Instance(), first);  // survived the scene
  EXPECT_TRUE(log->Messages().empty());
}

TEST_F(SingletonTest, AnInstanceAlreadyInTheSceneIsUsed) {
  auto& object = app.GetWorld().CreateScene("Boot").CreateObject("Managers");
  auto& existing = object.AddComponent<TestManager>();
  EXPECT_EQ(TestManager::Instance(), &existing);
  EXPECT_TRUE(log->Contains("[Singleton] Using instance already created: Managers"));
}

// Either instance is accepted, since the choice between them is not part of the contract; what is
// fixed is one error line for the single access.
TEST_F(SingletonTest, TwoInstancesAreReportedAndOneIsReturned) {
  auto& scene = app.GetWorld().CreateScene("Boot");
  auto& a = scene.CreateObject("A").AddComponent<TestManager>();
  auto& b = scene.CreateObject("B").AddComponent<TestManager>();
  TestManager* got = TestManager::Instance();
  EXPECT_TRUE(got == &a || got == &b);
  EXPECT_EQ(log->Messages(engine::LogLevel::Error).size(), 1u);
}

TEST_F(SingletonTest, AfterItsObjectIsDestroyedItIsNeverMadeAgain) {
  app.GetWorld().CreateScene("Boot");
  TestManager* first = TestManager::Instance();
  first->Owner().Destroy();
  // Runs a frame after Destroy, before the log and later accesses are checked.
  app.Step(1);
  EXPECT_TRUE(log->Contains("We are destroying(singleton) TestManager"));
  // Two accesses show that the refusal lasts; each one logs a warning, which gives the 2 counted
  // below.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(TestManager::Instance(), nullptr);
  EXPECT_EQ(log->Messages(engine::LogLevel::Warning).size(), 2u);
  // A null return alone would not rule out a new instance left in the world, so the world is
  // searched as well.
  EXPECT_TRUE(app.GetWorld().FindAll<TestManager>().empty());
}

}  // namespace
