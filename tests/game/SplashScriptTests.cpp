// The boot: a fixture book's bundles opened, its content files read in
// order, the five character templates loaded, the player record created or
// loaded, and the first scene opened — with the log lines in their order.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameManager.h"
#include "core/SplashScript.h"
#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using engine::test::BuildWithLibzip;
using engine::test::ToBytes;
using engine::test::WriteFile;

// Packed as settings.plist in the book's bundle. Its Book string equals the bookId that Boot()
// sets, and the bundle carries the same word in lower case, so a renamed book has to change in all
// three places.
const char* kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>Book</key><string>FixtureBook</string>
<key>review_score_tire1</key><integer>10</integer><key>review_score_tire2</key><integer>20</integer>
<key>review_score_tire3</key><integer>30</integer><key>review_score_tire4</key><integer>40</integer>
<key>stage_b_time_duration</key><integer>60</integer><key>stage_c_time_duration</key><integer>45</integer>
</dict></plist>)";

// Two entries, which the first-start test counts in game->achievements. An entry added here
// changes that expectation too.
const char* kAchievements = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>id</key><integer>1</integer><key>name</key><string>First</string><key>points</key><integer>0</integer><key>speed</key><integer>0</integer><key>complete</key><integer>0</integer><key>description</key><string>a</string></dict>
<dict><key>id</key><integer>2</integer><key>name</key><string>Second</string><key>points</key><integer>0</integer><key>speed</key><integer>0</integer><key>complete</key><integer>0</integer><key>description</key><string>b</string></dict>
</array></plist>)";

// An empty list is enough here: the step still logs "Special words Loaded", which the expected
// chain contains.
const char* kSpecialWords = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array/></plist>)";

// Makes the JSON of a template with a single object, so "Ann" gives an object named "AnnHolder".
// The name is spliced in unescaped and must hold no quotes or backslashes.
std::string Holder(const std::string& name) {
  return R"({"format":2,"kind":"template","objects":[{"name":")" + name + R"(Holder"}]})";
}

// The constructor writes the content once for each test, while Boot() may run several times over
// the same folders. That is how a save made in one run is found by the next.
class SplashScriptTest : public ::testing::Test {
 protected:
  SplashScriptTest() {
    const auto& dir = streaming.Path();
    BuildWithLibzip(
        dir / "common",
        {{"Scenes/Intro.scene.json",
          ToBytes(R"({"format":2,"kind":"scene","name":"Intro","objects":[{"name":"Title"}]})"),
          false}});
    // This bundle and the two sprite bundles below hold one dummy entry each; no test here looks
    // at x.txt.
    BuildWithLibzip(dir / "commonassets", {{"x.txt", ToBytes("x"), false}});
    BuildWithLibzip(dir / "fixturebooksprites.hd", {{"x.txt", ToBytes("x"), false}});
    BuildWithLibzip(dir / "commonsprites.hd", {{"x.txt", ToBytes("x"), false}});
    std::vector<engine::test::Content> holders;
    // The same five names go into characterNames in Boot(), and each one needs its holder file in
    // this bundle.
    for (const char* n : {"Ann", "Ben", "Cat", "Dan", "Eve"})
      holders.push_back({std::string(n) + "Holder.template.json", ToBytes(Holder(n)), false});
    BuildWithLibzip(dir / "animassets.hd", holders);
    // The level text is a header and three rows, four lines in all, and the first-start test
    // expects four entries in LevelData().
    BuildWithLibzip(
        dir / "fixturebook",
        {{"settings.plist", ToBytes(kSettings), false},
         {"zbLevel.txt",
          ToBytes(
              "header\n0,Unit 1,1,1,2,cat;dog\n1,Unit 2,2,3,3,sun;moon\n2,Review,R,4,-1,cat;sun"),
          false},
         {"achievements.plist", ToBytes(kAchievements), false}});
    // The special words are a loose file under the resources folder, not an entry of a bundle.
    WriteFile(resources.Path() / "Data" / "specialword.plist", ToBytes(kSpecialWords));
  }

  // Boots a fresh application and returns the boot's own log lines in order.
  std::vector<std::string> Boot() {
    game::test::HarnessOptions options;
    options.content = streaming.Path().string();
    options.resources = resources.Path().string();
    options.dataFolder = data.Path().string();
    options.screen = false;
    harness.reset();  // the last run's game goes before the next one attaches
    // Without the reset above, the new harness would be built while the old one still lived, since
    // the assignment destroys the old one only afterwards.
    harness = std::make_unique<game::test::GameHarness>(options);
    // Taken again on each boot, because the reset leaves the earlier pointer dangling.
    app = &harness->App();

    auto& scene = harness->CreateScene("Splash");
    auto& loading = scene.CreateObject("Loading", nullptr, true);
    loading.AddComponent<engine::Canvas>();
    // The fields are filled in before any frame of this scene runs, so the splash finds them
    // complete when the frames below begin.
    auto& splash = scene.CreateObject("Splash").AddComponent<SplashScript>();
    splash.gearLoader = engine::Handle<engine::SceneObject>(loading);
    splash.bookId = "FixtureBook";
    splash.build = "7";
    splash.characterNames = {"Ann", "Ben", "Cat", "Dan", "Eve"};
    splash.sceneToLoad = WindowManager::GameScenes::intro;
    // The tests read the log and the active scene right after this with no further wait, so the
    // whole chain has to finish within these two seconds.
    harness->Seconds(2.0);

    // Other log lines are dropped. A new boot message has to be listed here before a test can
    // expect it.
    static const std::vector<std::string> kBootLines = {
        "Assetbundle Inited",   "Settings Loaded",
        "Leveldata Loaded",     "Achievements Loaded",
        "Special words Loaded", "All characters loaded!",
        "Seems like first use", "New user",
        "User loaded"};
    std::vector<std::string> lines;
    // Fixed lines match exactly, but the new-user line ends in values taken from the content, so
    // only its start is compared. Searching backwards from position 0 can match nowhere but at the
    // front: "create new user FixtureBook:3:2" is kept.
    for (const auto& m : harness->LogLines())
      if (std::find(kBootLines.begin(), kBootLines.end(), m) != kBootLines.end() ||
          m.rfind("create new user ", 0) == 0)
        lines.push_back(m);
    return lines;
  }

  // Declared before the harness, so they are destroyed after it and the folders outlast the game
  // that uses them.
  engine::test::TempFolder streaming, resources, data;
  std::unique_ptr<game::test::GameHarness> harness;
  engine::Application* app = nullptr;
};

TEST_F(SplashScriptTest, AFirstStartLogsTheChainInOrderAndOpensTheFirstScene) {
  const auto lines = Boot();
  const std::vector<std::string> expected = {"Assetbundle Inited",
                                             "Settings Loaded",
                                             "Leveldata Loaded",
                                             "Achievements Loaded",
                                             "Special words Loaded",
                                             "All characters loaded!",
                                             "Seems like first use",
                                             "New user",
                                             "create new user FixtureBook:3:2",
                                             "User loaded"};
  EXPECT_EQ(lines, expected);
  // Turns each error line of the log into a failure of its own, showing its text.
  for (const auto& e : harness->LogLines(engine::LogLevel::Error)) ADD_FAILURE() << e;
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Intro");
  GameManager* game = GameManager::Instance();
  EXPECT_EQ(game->LevelData().size(), 4u);
  EXPECT_EQ(game->achievements.size(), 2u);
  EXPECT_TRUE(std::all_of(game->AllCharacters.begin(), game->AllCharacters.end(),
                          [](const auto& t) { return t != nullptr; }));
  ASSERT_TRUE(UserDataManager::Instance()->currentUser);
}

TEST_F(SplashScriptTest, WithASaveFileTheChainEndsWithTheUserLoaded) {
  Boot();
  // Writes the record of the first run into the data folder that the second run shares. If that
  // fails the test stops, since the second boot would be a first start again.
  ASSERT_TRUE(UserDataManager::SaveUserData());
  const auto lines = Boot();
  // Guards the index below: the size is unsigned, so subtracting 2 from a shorter list would wrap
  // round.
  ASSERT_GE(lines.size(), 2u);
  // With a save present, the first-use and new-user lines drop out, which leaves these two next to
  // each other.
  EXPECT_EQ(lines[lines.size() - 2], "All characters loaded!");
  EXPECT_EQ(lines.back(), "User loaded");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "New user"), 0);
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Intro");
}

}  // namespace
