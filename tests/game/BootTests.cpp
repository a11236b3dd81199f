// The shipped boot, headless, with the fixture book: the boot scene from the
// built-in resources, the chain's lines in order, the first scene, and the
// save file written when the first scene starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/GameComponents.h"
#include "core/GameRuntime.h"
#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace {

TEST(ShippedBoot, BootsTheFixtureBookToTheFirstSceneAndSaves) {
  engine::test::TempFolder data;
  engine::ApplicationOptions options;
  options.streamingAssets = WW_STREAMING_ASSETS_DIR;
  options.resources = WW_RESOURCES_DIR;
  engine::Application app(options);
  auto log = std::make_shared<engine::CaptureLogSink>();
  app.GetLog().AddSink(log);
  GameRuntime::Attach(&app);
  RegisterGameComponents(app.GetComponents());
  UserDataManager::SetDataFolder(data.Path().string());
  app.GetScenes().SetBootScene("Scenes/Splash");
  app.GetScenes().LoadScene(0);
  app.Advance(3);

  EXPECT_EQ(app.GetScenes().ActiveSceneName(), "Intro");
  for (const auto& e : log->Messages(engine::LogLevel::Error)) ADD_FAILURE() << e;
  const std::vector<std::string> chain = {
      "Assetbundle Inited", "Settings Loaded",      "Leveldata Loaded",   "Achievements Loaded",
      "Special words Loaded", "All characters loaded!", "Seems like first use", "New user",
      "create new user fixture:6:11", "User loaded"};
  std::vector<std::string> seen;
  for (const auto& m : log->Messages())
    if (std::find(chain.begin(), chain.end(), m) != chain.end()) seen.push_back(m);
  EXPECT_EQ(seen, chain);
  EXPECT_TRUE(std::filesystem::exists(data.Path() / "pk_fixtureuserdata.dat"));
  // The loading screen came through the scene change and is hidden again.
  engine::SceneObject* loading = app.GetWorld().PersistentScene().Find("LoadingScreen");
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->ActiveSelf());
  GameRuntime::Attach(nullptr);
}

}  // namespace
