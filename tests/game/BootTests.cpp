// The shipped boot, headless, with the fixture book, played by the harness:
// the boot scene from the built-in resources, the chain's lines in order,
// the first scene, and the save file written when the first scene starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/GameComponents.h"
#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;

HarnessOptions Content(const std::string& streaming) {
  HarnessOptions options;
  options.content = streaming;
  return options;
}

TEST(ShippedBoot, BootsTheFixtureBookToTheFirstSceneAndSaves) {
  GameHarness game;
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  ASSERT_TRUE(game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                             "the end of the scene change"));

  for (const auto& e : game.LogLines(engine::LogLevel::Error)) ADD_FAILURE() << e;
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
  for (const auto& m : game.LogLines())
    if (std::find(chain.begin(), chain.end(), m) != chain.end()) seen.push_back(m);
  EXPECT_EQ(seen, chain);
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::path(game.DataFolder()) / "pk_fixtureuserdata.dat"));
  // The loading screen came through the scene change and is hidden again.
  engine::SceneObject* loading = game.App().GetWorld().PersistentScene().Find("LoadingScreen");
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->ActiveSelf());

  // What a script's `state` would show: the first scene, flags reset by the
  // change, the selection untouched and the new player.
  const nlohmann::json state = game.State();
  EXPECT_EQ(state["scene"], "Intro");
  EXPECT_EQ(state["interaction"], (nlohmann::json{{"gameInteractionEnabled", true},
                                                  {"gameUIInteractionEnabled", true},
                                                  {"gamePopupInteractionEnabled", false}}));
  EXPECT_EQ(state["selection"]["selectedUnit"], 1);
  EXPECT_EQ(state["player"]["bookId"], "fixture");
  EXPECT_EQ(state["player"]["completedUnits"], nlohmann::json::array({0, 0, 0, 0, 0, 0}));
  bool titleShown = false;
  for (const auto& o : state["objects"])
    titleShown = titleShown || (o["path"] == "Canvas/Title" && o["rect"].is_object());
  EXPECT_TRUE(titleShown) << state["objects"].dump();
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
    engine::test::TempFolder streaming;
    for (const auto& entry : std::filesystem::directory_iterator(WW_STREAMING_ASSETS_DIR))
      std::filesystem::copy(entry.path(), streaming.Path() / entry.path().filename());
    c.breakIt(streaming.Path());
    GameHarness game(Content(streaming.Path().string()));
    game.Boot();
    game.Seconds(2);
    engine::Application& app = game.App();

    EXPECT_EQ(app.GetScenes().ActiveSceneName(), "Splash") << c.name;
    const std::string expected = "The game cannot start: ";
    const auto errors = game.LogLines(engine::LogLevel::Error);
    const bool logged = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.rfind(expected, 0) == 0 && e.find(c.part) != std::string::npos &&
             e.find("reinstall") != std::string::npos;
    });
    EXPECT_TRUE(logged) << c.name;
    auto* message =
        app.GetWorld().ActiveScene()->Find("BootCanvas/Message")->GetComponent<engine::Text>();
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->text.find(c.part), std::string::npos) << c.name << ": " << message->text;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(game.DataFolder()) /
                                         "pk_fixtureuserdata.dat"))
        << c.name;
  }
}

}  // namespace
