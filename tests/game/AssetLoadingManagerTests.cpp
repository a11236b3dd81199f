// The bundle manager: the six bundles opened in order at boot, named assets
// loaded from the right bundle with their result lines, and scenes found by
// a part of their path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/scene/SceneManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace {

using engine::test::BuildWithLibzip;
using engine::test::MakePng;
using engine::test::MakeWav;
using engine::test::ToBytes;

const char* kTrophy = R"({"format":2,"kind":"scene","name":"Trophy","objects":[{"name":"Cups"}]})";

// Fixture over bundles in a temporary folder. A test writes the bundles, calls Boot, asks the
// manager for something and then steps the application, because loads land in later frames. What
// happened is read from counters in the callbacks and from the captured log.
class AssetLoadingManagerTest : public ::testing::Test {
 protected:
  // All six bundles of book "b1", each with a little content.
  void MakeBundles(bool withCommonAssets = true) {
    const auto& dir = folder.Path();
    BuildWithLibzip(
        dir / "common",
        {{"Scenes/Menu.scene.json", ToBytes(R"({"format":2,"kind":"scene","objects":[]})"), false},
         {"Scenes/Trophy.scene.json", ToBytes(kTrophy), false}});
    // When false the file is absent rather than empty or broken, which is how tests get a bundle
    // that cannot be opened.
    if (withCommonAssets)
      BuildWithLibzip(dir / "commonassets", {{"readme.txt", ToBytes("shared"), false}});
    BuildWithLibzip(dir / "b1sprites.hd", {{"cat.png", MakePng(4, 4), true}});
    BuildWithLibzip(dir / "commonsprites.hd", {{"badge.png", MakePng(2, 2), true}});
    // Not a bundle at all: opening it would be logged as an error.
    engine::test::WriteFile(dir / "animassets.hd", ToBytes("not a zip"));
    // The asset names overlap on purpose: "cat" is a picture in b1sprites.hd and a sound here, so
    // a load by name must go to the bundle for its type. "dog" exists here as a picture, which
    // gives a sound load a name that is found with the wrong type.
    BuildWithLibzip(dir / "b1", {{"settings.plist", ToBytes("<plist/>"), false},
                                 {"cat.wav", MakeWav(441, engine::test::kMixerRate), true},
                                 {"dog.png", MakePng(2, 2), true}});
  }

  // May be called twice in a test: the second call replaces the application and attaches the
  // runtime to the new one. Both write to the same log sink, so messages of the first boot stay
  // unless the log is cleared. The Splash scene gives the tests an active scene to add objects to.
  void Boot() {
    engine::ApplicationOptions options;
    options.streamingAssets = folder.Path().string();
    app = std::make_unique<engine::Application>(options);
    app->GetLog().AddSink(log);
    GameRuntime::Attach(app.get());
    app->GetWorld().CreateScene("Splash");
  }

  // A destructor body runs before the members go, so the runtime is detached while the application
  // still exists.
  ~AssetLoadingManagerTest() override { GameRuntime::Attach(nullptr); }

  bool Logged(const std::string& line) const { return log->Contains(line); }

  // Members are destroyed in reverse order: the application first, then the log, and the folder
  // last, so the bundle files outlive the application that reads them.
  engine::test::TempFolder folder;
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  std::unique_ptr<engine::Application> app;
};

TEST_F(AssetLoadingManagerTest, InitOpensTheSixBundlesThenCallsBackOnce) {
  MakeBundles();
  // animassets.hd is broken on purpose: the fifth open fails, so the sixth
  // never happens and the callback never comes.
  Boot();
  int done = 0;
  // The first argument is the caller the callback belongs to, and the callback runs only while
  // that caller lives. The manager passes itself here, so a scene change cannot drop the callback.
  AssetLoadingManager::Instance()->InitManager(*AssetLoadingManager::Instance(), "b1", "hd",
                                               [&] { ++done; });
  app->Step(20);
  EXPECT_EQ(done, 0);
  const auto errors = log->Messages(engine::LogLevel::Error);
  // Checked before the second Boot, since the shared log would carry this error over into it.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("animassets.hd"), std::string::npos) << errors[0];

  // With every bundle readable the callback comes once.
  engine::test::BuildWithLibzip(folder.Path() / "animassets.hd", {{"x.txt", ToBytes("x"), false}});
  Boot();
  AssetLoadingManager::Instance()->InitManager(*AssetLoadingManager::Instance(), "b1", "hd",
                                               [&] { ++done; });
  app->Step(20);
  // The counter is not reset between the boots, so 1 means none from the broken run and one from
  // the good run.
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(AssetLoadingManager::Instance()->IsInitialised());
  EXPECT_EQ(AssetLoadingManager::ArtQuality(), "hd");
}

TEST_F(AssetLoadingManagerTest, AMissingBundleStopsTheOpeningWhereItIs) {
  MakeBundles(/*withCommonAssets=*/false);
  Boot();
  int done = 0;
  AssetLoadingManager::Instance()->InitManager(*AssetLoadingManager::Instance(), "b1", "hd",
                                               [&] { ++done; });
  app->Step(20);
  EXPECT_EQ(done, 0);
  // Only the missing one is reported: the broken animassets.hd was never tried.
  const auto errors = log->Messages(engine::LogLevel::Error);
  // Two bundles are unusable here, commonassets and animassets.hd, so a count of one shows that
  // the opening stopped at the first failure instead of going on through the list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("commonassets"), std::string::npos) << errors[0];
}

TEST_F(AssetLoadingManagerTest, LoadsLogTheirResultAndCallTheActionWithTheAssetOrNone) {
  MakeBundles();
  engine::test::BuildWithLibzip(folder.Path() / "animassets.hd", {{"x.txt", ToBytes("x"), false}});
  Boot();
  AssetLoadingManager::Instance()->InitManager(*AssetLoadingManager::Instance(), "b1", "hd",
                                               nullptr);
  app->Step(20);
  // Drops the lines of the boot so that the searches below see just those of the five loads.
  log->Clear();

  std::shared_ptr<engine::TextAsset> settings, missing;
  int textCalls = 0;
  std::shared_ptr<const engine::AudioClip> sound, notASound;
  int soundCalls = 0;
  std::shared_ptr<const engine::Sprite> cat;
  auto* manager = AssetLoadingManager::Instance();
  // The counter rises next to the assignment because a null asset alone would not tell an action
  // called with none from an action that was not called.
  manager->LoadTextAsset(*manager, "settings", [&](auto t) { settings = t, ++textCalls; });
  manager->LoadTextAsset(*manager, "nothing", [&](auto t) { missing = t, ++textCalls; });
  manager->LoadSoundAsset(*manager, "cat", [&](auto c) { sound = c, ++soundCalls; });
  manager->LoadSoundAsset(*manager, "dog",
                          [&](auto c) { notASound = c, ++soundCalls; });  // a picture
  manager->LoadSpriteAsset(*manager, "cat", [&](auto s) { cat = s; });
  app->Step(10);

  EXPECT_EQ(textCalls, 2);
  EXPECT_EQ(soundCalls, 2);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->Text(), "<plist/>");
  EXPECT_FALSE(missing);
  EXPECT_TRUE(sound);
  EXPECT_FALSE(notASound);
  EXPECT_TRUE(cat);
  EXPECT_TRUE(Logged("Bundle present, extracting!settings"));
  // The time differs from run to run, so it is matched by its characters. The class includes e and
  // the minus sign because a very short time may print as 1e-05. regex_match needs the whole line
  // to fit, not a part of it.
  const std::regex was("settings was loaded successfully in [0-9.e-]+ seconds");
  const std::regex wasNot("nothing was not loaded successfully in [0-9.e-]+ seconds");
  bool sawWas = false, sawWasNot = false;
  for (const auto& m : log->Messages()) {
    sawWas = sawWas || std::regex_match(m, was);
    sawWasNot = sawWasNot || std::regex_match(m, wasNot);
  }
  EXPECT_TRUE(sawWas);
  EXPECT_TRUE(sawWasNot);
}

TEST_F(AssetLoadingManagerTest, ALoadWhoseBundleCannotOpenNeverCallsItsAction) {
  MakeBundles(/*withCommonAssets=*/false);
  Boot();
  int calls = 0;
  // InitManager was not called, so the load has to open its bundle by itself, and that bundle is
  // the missing commonassets.
  AssetLoadingManager::Instance()->LoadPrefabAsset(*AssetLoadingManager::Instance(), "PracticeLine",
                                                   [&](auto) { ++calls; });
  app->Step(10);
  EXPECT_EQ(calls, 0);
  const auto lines = log->Messages(engine::LogLevel::Info);
  // Gives the index of the first such line, or lines.size() when there is none. The strict
  // comparisons below therefore also prove presence: if "Bundle is null!" were absent its index
  // would be lines.size(), and no later index could be greater. The last check does the same for
  // the final line.
  const auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_LT(at("Bundle not present, loading!"), at("Bundle is null!"));
  EXPECT_LT(at("Bundle is null!"), at("Error loading PracticeLine"));
  EXPECT_LT(at("Error loading PracticeLine"), static_cast<long>(lines.size()));
}

TEST_F(AssetLoadingManagerTest, LoadLevelFindsTheFirstScenePathContainingTheName) {
  MakeBundles();
  Boot();
  // Works without InitManager: the path is found in the common bundle, and a part of it is enough
  // as a name.
  AssetLoadingManager::Instance()->LoadLevel("Trophy");
  app->Step(10);
  EXPECT_TRUE(Logged("Valid path found!Scenes/Trophy.scene.json"));
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Trophy");

  AssetLoadingManager::Instance()->LoadLevel("Nowhere");
  app->Step(10);
  EXPECT_TRUE(Logged("Error loading Nowhere"));
  // A name that matches no path leaves the running scene in place instead of unloading it first.
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Trophy");
}

// A script of a scene that asks the manager for pictures.
class PictureUser : public engine::Behaviour {
  ENGINE_COMPONENT(PictureUser)

 public:
  // The name is taken by value so that it lives in the coroutine's frame across the wait. The list
  // is a bare pointer, so it must outlive the routine.
  engine::Routine Await(std::string name, std::vector<std::string>* seen) {
    // This form takes no action and resumes with the picture or with null, so a failed load does
    // not leave the routine hanging.
    const auto sprite = co_await AssetLoadingManager::Instance()->LoadSpriteAsset(name);
    seen->push_back(name + (sprite ? " arrived" : " is none"));
  }
  // Raised by the load actions, which makes an action touch the memory of its caller.
  int landed = 0;
};

TEST_F(AssetLoadingManagerTest, ALoadAcrossASceneChangeEndsOnlyInTheActionOfACallerThatLivesOn) {
  MakeBundles();
  engine::test::BuildWithLibzip(folder.Path() / "animassets.hd", {{"x.txt", ToBytes("x"), false}});
  Boot();
  AssetLoadingManager* manager = AssetLoadingManager::Instance();
  manager->InitManager(*manager, "b1", "hd", nullptr);
  app->Step(20);
  // The two callers differ only in their scene: this one is freed when the active scene is
  // unloaded, the other is in the persistent scene and stays.
  auto& inScene = app->GetWorld().ActiveScene()->CreateObject("Card").AddComponent<PictureUser>();
  auto& livesOn =
      app->GetWorld().PersistentScene().CreateObject("Keeper").AddComponent<PictureUser>();
  std::shared_ptr<const engine::Sprite> kept;
  int dropped = 0;
  // The actions reach into their callers, as scripts do: one run for a
  // caller that was freed would read freed memory.
  manager->LoadSpriteAsset(inScene, "cat",
                           [&dropped, &inScene](auto) { dropped += ++inScene.landed; });
  manager->LoadSpriteAsset(livesOn, "cat",
                           [&kept, &livesOn](auto s) { kept = s, ++livesOn.landed; });
  // The scene goes before the loads land (they take a frame at least).
  app->GetWorld().UnloadScene(*app->GetWorld().ActiveScene());
  app->GetWorld().CreateScene("Trophy");
  app->Step(20);
  // Had the action run for the freed caller, it would have added at least 1 here.
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(livesOn.landed, 1);
  EXPECT_TRUE(kept);
}

TEST_F(AssetLoadingManagerTest, ARoutineAwaitsALoadAndGetsThePictureOrNone) {
  MakeBundles(/*withCommonAssets=*/false);
  Boot();
  AssetLoadingManager* manager = AssetLoadingManager::Instance();
  manager->InitManager(*manager, "b1", "hd", nullptr);  // stops at commonassets
  app->Step(20);
  auto& user = app->GetWorld().ActiveScene()->CreateObject("Card").AddComponent<PictureUser>();
  std::vector<std::string> seen;
  // Three routines wait at once, covering a picture that exists, a name that is not found and a
  // bundle that cannot open.
  user.StartRoutine(user.Await("cat", &seen));
  user.StartRoutine(user.Await("nothing", &seen));
  // Without its bundle a load never calls an action; the routine still goes on.
  user.StartRoutine([](std::vector<std::string>* seen) -> engine::Routine {
    // The list comes in as a parameter, not a capture: the lambda object is a temporary that dies
    // at the end of the statement, while parameters are kept in the coroutine's frame. A captured
    // pointer would be read from a dead object after the wait.
    const auto prefab = co_await AssetLoadingManager::Instance()->LoadPrefabAsset("PracticeLine");
    seen->push_back(prefab ? "prefab arrived" : "prefab is none");
  }(&seen));
  app->Step(20);
  // The order in which the loads land is not part of the test, so the results are sorted to match
  // the alphabetical list.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"cat arrived", "nothing is none", "prefab is none"}));
}

}  // namespace
