// The shipped boot, headless, with the fixture book: the boot scene from the
// built-in resources, the chain's lines in order, the first scene, and the
// save file written when the first scene starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/GameComponents.h"
#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace {

// The game as the executable starts it: its components, the data folder and
// the boot scene, run for `seconds` of game time.
struct BootRun {
  BootRun(const std::string& streaming, const std::string& dataFolder, double seconds)
      : app(Options(streaming)) {
    app.GetLog().AddSink(log);
    GameRuntime::Attach(&app);
    RegisterGameComponents(app.GetComponents());
    UserDataManager::SetDataFolder(dataFolder);
    app.GetScenes().SetBootScene("Scenes/Splash");
    app.GetScenes().LoadScene(0);
    app.Advance(seconds);
  }
  ~BootRun() { GameRuntime::Attach(nullptr); }

  static engine::ApplicationOptions Options(const std::string& streaming) {
    engine::ApplicationOptions options;
    options.streamingAssets = streaming;
    options.resources = WW_RESOURCES_DIR;
    return options;
  }

  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::Application app;
};

TEST(ShippedBoot, BootsTheFixtureBookToTheFirstSceneAndSaves) {
  engine::test::TempFolder data;
  BootRun run(WW_STREAMING_ASSETS_DIR, data.Path().string(), 3);
  engine::Application& app = run.app;
  const auto& log = run.log;

  EXPECT_EQ(app.GetScenes().ActiveSceneName(), "Intro");
  for (const auto& e : log->Messages(engine::LogLevel::Error)) ADD_FAILURE() << e;
  const std::vector<std::string> chain = {"Assetbundle Inited",
                                          "Settings Loaded",
                                          "Leveldata Loaded",
                                          "Achievements Loaded",
                                          "Special words Loaded",
                                          "All characters loaded!",
                                          "Seems like first use",
                                          "New user",
                                          "create new user fixture:6:11",
                                          "User loaded"};
  std::vector<std::string> seen;
  for (const auto& m : log->Messages())
    if (std::find(chain.begin(), chain.end(), m) != chain.end()) seen.push_back(m);
  EXPECT_EQ(seen, chain);
  EXPECT_TRUE(std::filesystem::exists(data.Path() / "pk_fixtureuserdata.dat"));
  // The loading screen came through the scene change and is hidden again.
  engine::SceneObject* loading = app.GetWorld().PersistentScene().Find("LoadingScreen");
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->ActiveSelf());
}

// Broken content stops the boot with a message on screen and in the log
// that says which bundle or file, and to reinstall; never a crash or a hang.
TEST(ShippedBoot, BrokenContentIsSaidPlainlyOnScreenAndInTheLog) {
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> breakIt;
    std::string part;
  };
  const std::vector<Case> cases = {
      {"missing bundle", [](const auto& dir) { std::filesystem::remove(dir / "animassets.hd"); },
       "the bundle \"animassets.hd\" is missing or damaged"},
      {"broken settings",
       [](const auto& dir) {
         engine::test::BuildWithLibzip(
             dir / "fixture",
             {{"settings.plist",
               engine::test::ToBytes(R"(<?xml version="1.0"?><plist version="1.0"><dict>)"
                                     R"(<key>Book</key><integer>7</integer></dict></plist>)"),
               false}});
       },
       "the settings file cannot be read"},
  };
  for (const auto& c : cases) {
    engine::test::TempFolder streaming, data;
    for (const auto& entry : std::filesystem::directory_iterator(WW_STREAMING_ASSETS_DIR))
      std::filesystem::copy(entry.path(), streaming.Path() / entry.path().filename());
    c.breakIt(streaming.Path());
    BootRun run(streaming.Path().string(), data.Path().string(), 2);
    engine::Application& app = run.app;
    const auto& log = run.log;

    EXPECT_EQ(app.GetScenes().ActiveSceneName(), "Splash") << c.name;
    const std::string expected = "The game cannot start: ";
    const auto errors = log->Messages(engine::LogLevel::Error);
    const bool logged = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.rfind(expected, 0) == 0 && e.find(c.part) != std::string::npos &&
             e.find("reinstall") != std::string::npos;
    });
    EXPECT_TRUE(logged) << c.name;
    auto* message =
        app.GetWorld().ActiveScene()->Find("BootCanvas/Message")->GetComponent<engine::Text>();
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->text.find(c.part), std::string::npos) << c.name << ": " << message->text;
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "pk_fixtureuserdata.dat")) << c.name;
  }
}

}  // namespace
