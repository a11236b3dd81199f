// The shipped boot, headless, with the fixture book, played by the harness:
// the boot scene from the built-in resources, the chain's lines in order,
// the first scene, and the save file written when its play button is pressed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/GameComponents.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/app/Platform.h"
#include "engine/assets/Bundle.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/FallbackScreen.h"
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

namespace fs = std::filesystem;

// A copy of the built folder (bundles or built-in resources) to break.
void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Rewrites bundle `file` in `dir` with its entries changed: `entries` maps a
// path to new bytes, or to nothing to leave the entry out.
void RewriteBundle(const fs::path& dir, const std::string& file,
                   const std::map<std::string, std::optional<std::string>>& entries) {
  std::string error;
  std::vector<engine::test::Content> content;
  {
    const auto bundle = engine::Bundle::Open((dir / file).string(), error);
    ASSERT_TRUE(bundle) << error;
    for (const auto& entry : bundle->Entries()) {
      if (entries.count(entry.path)) continue;
      std::vector<std::uint8_t> bytes;
      ASSERT_TRUE(bundle->Read(entry, bytes, error)) << error;
      content.push_back({entry.path, bytes, false});
    }
  }
  for (const auto& [path, bytes] : entries)
    if (bytes) content.push_back({path, engine::test::ToBytes(*bytes), false});
  fs::remove(dir / file);
  engine::test::BuildWithLibzip(dir / file, content);
}

// The text an object of the current picture shows, empty when it is hidden.
std::string Shown(GameHarness& game, const std::string& path) {
  engine::SceneObject* object = game.Find(path);
  if (!object || !object->ActiveInHierarchy()) return {};
  const auto* text = object->GetComponent<engine::Text>();
  return text ? text->text : std::string();
}

// Draws the frame and counts its near-white pixels (letters) and black ones.
struct Picture {
  std::size_t white = 0, black = 0, total = 0;
};
Picture Draw(GameHarness& game) {
  Picture picture;
  const auto file = fs::temp_directory_path() / ("ww_boot_" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(game.Screenshot(file.string()));
  fs::remove(file);
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!game.App().GetPlatform()->Device().ReadPixels(rgba, w, h)) return picture;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    ++picture.total;
    if (rgba[i] > 230 && rgba[i + 1] > 230 && rgba[i + 2] > 230) ++picture.white;
    if (rgba[i] < 20 && rgba[i + 1] < 20 && rgba[i + 2] < 20) ++picture.black;
  }
  return picture;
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
  // The intro's play button comes, and its press saves the new player.
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton"));
  const nlohmann::json waiting = game.State();
  bool buttonShown = false;
  for (const auto& o : waiting["objects"])
    buttonShown = buttonShown || (o["path"] == "Canvas/EnterButton" && o["rect"].is_object());
  EXPECT_TRUE(buttonShown) << waiting["objects"].dump();
  const auto saveFile = std::filesystem::path(game.DataFolder()) / "pk_fixtureuserdata.dat";
  EXPECT_FALSE(std::filesystem::exists(saveFile));
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_TRUE(game.WaitForLog("Userdata saved in"));
  EXPECT_TRUE(std::filesystem::exists(saveFile));
}

// The fixture book's settings dict with the two stage times given.
std::string FixtureSettings(const std::string& stage2, const std::string& stage3) {
  return "<dict><key>Book</key><string>fixture</string>"
         "<key>review_score_tire1</key><integer>10</integer>"
         "<key>review_score_tire2</key><integer>20</integer>"
         "<key>review_score_tire3</key><integer>30</integer>"
         "<key>review_score_tire4</key><integer>40</integer>"
         "<key>stage_b_time_duration</key><integer>" +
         stage2 + "</integer><key>stage_c_time_duration</key><integer>" + stage3 +
         "</integer></dict>";
}

void WriteFixtureSettings(const std::filesystem::path& streaming, const std::string& root) {
  engine::test::BuildWithLibzip(
      streaming / "fixture",
      {{"settings.plist",
        engine::test::ToBytes("<?xml version=\"1.0\"?><plist version=\"1.0\">" + root + "</plist>"),
        false}});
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
      // Every setting by one rule: missing, of the wrong kind or out of its range.
      {"no settings file",
       [](const auto& dir) {
         engine::test::BuildWithLibzip(
             dir / "fixture", {{"notes.txt", engine::test::ToBytes("no settings"), false}});
       },
       "the settings file (\"settings\") is missing"},
      {"settings root not a dict",
       [](const auto& dir) {
         WriteFixtureSettings(dir, "<array><string>fixture</string></array>");
       },
       "the settings file (\"settings\") is missing or is not a dict"},
      {"stage 2 time of 0",
       [](const auto& dir) { WriteFixtureSettings(dir, FixtureSettings("0", "45")); },
       "\"stage_b_time_duration\" is 0, but it must be at least 1"},
      {"stage 3 time below 0",
       [](const auto& dir) { WriteFixtureSettings(dir, FixtureSettings("60", "-5")); },
       "\"stage_c_time_duration\" is -5, but it must be at least 1"},
      {"stage 3 time missing",
       [](const auto& dir) {
         std::string settings = FixtureSettings("60", "45");
         const std::string key = "<key>stage_c_time_duration</key><integer>45</integer>";
         settings.erase(settings.find(key), key.size());
         WriteFixtureSettings(dir, settings);
       },
       "\"stage_c_time_duration\" is missing"},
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

// A first scene that never comes must not leave the gear turning: the
// loading screen says which scene, the log keeps "Error loading", and the
// run counts as stopped on its error.
TEST(BootStops, AFirstSceneThatCannotBeLoadedEndsOnTheMessage) {
  const std::string kIntro = "Intro.scene.json";
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"missing", std::nullopt},
      {"not JSON", "{\"format\": 2, \"objects\": ["},
      {"unknown component",
       R"({"format":2,"kind":"scene","name":"Intro","objects":[{"name":"A","components":[{"type":"Nope"}]}]})"},
      {"fails to build",
       R"({"format":2,"kind":"scene","name":"Intro","objects":[{"name":"A","components":[)"
       R"({"type":"GearLoader","fields":{"gear":{"object":"Nowhere"}}}]}]})"},
  };
  for (const auto& [name, intro] : cases) {
    engine::test::TempFolder streaming;
    CopyFolder(WW_STREAMING_ASSETS_DIR, streaming.Path());
    RewriteBundle(streaming.Path(), "common", {{kIntro, intro}});
    GameHarness game(Content(streaming.Path().string()));
    game.Boot();
    ASSERT_TRUE(game.WaitForLog("Error loading Intro")) << name;
    game.Seconds(1);

    EXPECT_EQ(game.App().GetScenes().ActiveSceneName(), "Splash") << name;
    const std::string shown = Shown(game, "LoadingScreen/Message");
    EXPECT_NE(shown.find("the scene \"Intro\""), std::string::npos) << name << ": " << shown;
    EXPECT_NE(shown.find("reinstall"), std::string::npos) << name << ": " << shown;
    EXPECT_EQ(Shown(game, "LoadingScreen/Gear"), "") << name;
    EXPECT_TRUE(game.App().StoppedOnError()) << name;
    const Picture picture = Draw(game);
    EXPECT_GT(picture.white, 2000u) << name << ": the message is drawn";
  }
}

// The intro's "start over" reloads the boot scene, which is not in the scene
// bundle but among the built-in resources; the second boot ends in the intro.
TEST(BootStops, ChangeSceneToSplashReloadsTheBootScene) {
  GameHarness game;
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  ASSERT_TRUE(game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                             "the end of the first scene change"));
  WindowManager::ChangeScene(WindowManager::GameScenes::splash);
  ASSERT_TRUE(game.WaitForScene("Splash"));
  ASSERT_TRUE(game.WaitForScene("Intro"));
  const auto lines = game.LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Assetbundle Inited"), 2);
  // One loading screen survives, the second boot's, and it is hidden again.
  const auto& survivors = game.App().GetWorld().PersistentScene().Roots();
  EXPECT_EQ(std::count_if(survivors.begin(), survivors.end(),
                          [](const auto& o) { return o->Name() == "LoadingScreen"; }),
            1);
  EXPECT_FALSE(game.App().GetWorld().PersistentScene().Find("LoadingScreen")->ActiveSelf());
  EXPECT_FALSE(game.LogContains("Error loading"));
  EXPECT_FALSE(game.App().StoppedOnError());
}

// Without its boot scene, gear picture or font the game still says, in
// letters that need no file, what is wrong; the log names the file.
TEST(BootStops, BrokenBuiltInResourcesShowTheMessageNotABlackWindow) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> breakIt;
    std::string scene;   // where the boot ends
    std::string logged;  // the file the log names
  };
  const std::vector<Case> cases = {
      {"no boot scene", [](const fs::path& r) { fs::remove(r / "Scenes/Splash.scene.json"); },
       engine::FallbackScreen::kSceneName, "Scenes/Splash.scene.json"},
      {"boot scene not JSON",
       [](const fs::path& r) {
         engine::test::WriteFile(r / "Scenes/Splash.scene.json", engine::test::ToBytes("{"));
       },
       engine::FallbackScreen::kSceneName, "Scenes/Splash"},
      {"gear picture damaged",
       [](const fs::path& r) {
         engine::test::WriteFile(r / "Art/Gear.png", engine::test::ToBytes("not a picture"));
       },
       engine::FallbackScreen::kSceneName, "Art/Gear"},
      {"no boot scene and no font",
       [](const fs::path& r) {
         fs::remove(r / "Scenes/Splash.scene.json");
         fs::remove_all(r / "fonts");
       },
       engine::FallbackScreen::kSceneName, "Andika"},
      {"no font", [](const fs::path& r) { fs::remove_all(r / "fonts"); }, "Intro", "Andika"},
  };
  for (const auto& c : cases) {
    engine::test::TempFolder resources;
    CopyFolder(WW_RESOURCES_DIR, resources.Path());
    c.breakIt(resources.Path());
    HarnessOptions options;
    options.resources = resources.Path().string();
    GameHarness game(options);
    game.Boot();
    ASSERT_TRUE(game.WaitForScene(c.scene)) << c.name;
    game.Seconds(1);
    if (c.scene == "Intro") {
      // The intro shows pictures and no letters; a word put on its canvas
      // shows that the running game still writes, in the built-in letters.
      engine::SceneObject* canvas = game.Find("Canvas");
      ASSERT_NE(canvas, nullptr) << c.name;
      engine::SceneObject& word =
          game.App().GetWorld().ActiveScene()->CreateObject("Word", canvas, true);
      word.GetRectTransform()->sizeDelta = {1400, 300};
      auto& text = word.AddComponent<engine::Text>();
      text.text = "WordWorks";
      text.fontSize = 160;
      text.alignment = engine::Alignment::MiddleCenter;
    }

    const bool stopped = c.scene == engine::FallbackScreen::kSceneName;
    EXPECT_EQ(game.App().StoppedOnError(), stopped) << c.name;
    if (stopped) {
      EXPECT_NE(Shown(game, "Canvas/Message").find("reinstall"), std::string::npos) << c.name;
    }
    const Picture picture = Draw(game);
    EXPECT_LT(picture.black, picture.total / 10) << c.name << ": not a black window";
    EXPECT_GT(picture.white, 2000u) << c.name << ": letters are drawn";
    // After the drawing: a font is looked for when text is first drawn.
    const auto errors = game.LogLines(engine::LogLevel::Error);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.find(c.logged) != std::string::npos;
    })) << c.name;
  }
}

// A course that is missing, refused or empty: "No file" or not, the game has
// nothing to play and says so instead of opening an empty map.
TEST(BootStops, AGameWithoutACourseStopsOnTheMessage) {
  const std::string kList = "zbLevel.txt";
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"missing", std::nullopt},
      {"only the header", "name,caption,type,words"},
      {"blank lines", "name,caption,type,words\n\n \r\n"},
  };
  for (const auto& [name, list] : cases) {
    engine::test::TempFolder streaming;
    CopyFolder(WW_STREAMING_ASSETS_DIR, streaming.Path());
    RewriteBundle(streaming.Path(), "fixture", {{kList, list}});
    GameHarness game(Content(streaming.Path().string()));
    game.Boot();
    ASSERT_TRUE(game.WaitForLog("Leveldata Loaded")) << name;
    game.Seconds(2);

    EXPECT_EQ(game.App().GetScenes().ActiveSceneName(), "Splash") << name;
    EXPECT_NE(Shown(game, "BootCanvas/Message").find("level list"), std::string::npos) << name;
    EXPECT_EQ(game.LogContains("No file"), !list.has_value()) << name;
    EXPECT_FALSE(game.LogContains("User loaded")) << name;
    EXPECT_TRUE(game.App().StoppedOnError()) << name;
    EXPECT_FALSE(fs::exists(fs::path(game.DataFolder()) / "pk_fixtureuserdata.dat")) << name;
  }
}

// A course with a dead end in it, or longer than the book's map, is refused
// before the child starts, on the error screen naming the line; the same
// course without the fault boots to the first scene.
TEST(BootStops, ACourseThatCannotBePlayedToItsEndIsRefusedNamingTheLine) {
  const std::string header = "index,name,text,type,next,cards\r\n";
  const std::string first = "0,Unit 1,1,1,2,cat;dog;sun;moon\r\n";
  const std::string last = "2,Final review,F,4,-1,cat;red;one;sun";
  const auto withSecond = [&](const std::string& line) { return header + first + line + last; };
  std::string tooLong = header;
  for (int i = 0; i < 9999; ++i)
    tooLong += std::to_string(i) + ",Unit " + std::to_string(i + 1) + ",U,1," +
               std::to_string(i + 2) + ",cat;dog\r\n";
  tooLong += "9999,Final review,F,4,-1,cat;dog";
  struct Case {
    const char* what;
    std::string list;
    std::string named;  // empty: the course is played
  };
  const std::vector<Case> cases = {
      {"a sound course", withSecond("1,Unit 2,2,2,3,red;blue;green;pink\r\n"), ""},
      {"game type 0", withSecond("1,Unit 2,2,0,3,red;blue\r\n"),
       "line 3 (node 2): game type 0 is played by no game"},
      {"game type 5", withSecond("1,Unit 2,2,5,3,red;blue\r\n"),
       "line 3 (node 2): game type 5 is played by no game"},
      {"game type -1", withSecond("1,Unit 2,2,-1,3,red;blue\r\n"),
       "line 3 (node 2): game type -1 is played by no game"},
      {"game type x", withSecond("1,Unit 2,2,x,3,red;blue\r\n"),
       "line 3 (node 2): the game type (field 3) is not a 32-bit decimal integer: 'x'"},
      {"an empty line in the middle", withSecond("\r\n"),
       "line 3 (node 2): an empty line, which the map counts as a node where the course stops"},
      {"the largest index", withSecond("2147483647,Unit 2,2,2,3,red;blue\r\n"),
       "line 3 (node 2): the index is 2147483647, which names another node"},
      {"no card keys", withSecond("1,Unit 2,2,2,3,\r\n"),
       "line 3 (node 2): no card keys, so its game has nothing to deal"},
      {"10,000 nodes", tooLong,
       "the level list has 10000 nodes (9999 units and 1 review), but the map of this book has "
       "42 nodes (35 units and 7 reviews)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::test::TempFolder streaming;
    CopyFolder(WW_STREAMING_ASSETS_DIR, streaming.Path());
    RewriteBundle(streaming.Path(), "fixture", {{"zbLevel.txt", c.list}});
    GameHarness game(Content(streaming.Path().string()));
    game.Boot();
    ASSERT_TRUE(game.WaitForLog("Leveldata Loaded"));
    game.Seconds(2);

    const bool refused = !c.named.empty();
    EXPECT_EQ(game.App().StoppedOnError(), refused);
    EXPECT_EQ(game.LogContains("User loaded"), !refused);
    if (!refused) continue;
    EXPECT_FALSE(fs::exists(fs::path(game.DataFolder()) / "pk_fixtureuserdata.dat"));
    EXPECT_EQ(game.App().GetScenes().ActiveSceneName(), "Splash");
    const std::string message = Shown(game, "BootCanvas/Message");
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_NE(message.find("level list"), std::string::npos) << message;
  }
}

// A book id with no bundles at all is a wrong id, not damaged content.
TEST(BootStops, AnUnknownBookListsTheInstalledOnes) {
  HarnessOptions options;
  options.book = "kx9";
  GameHarness game(options);
  game.Boot();
  game.Seconds(2);
  const std::string shown = Shown(game, "BootCanvas/Message");
  EXPECT_NE(shown.find("no book \"kx9\" is installed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("The installed books are: fixture, kx1, rv1, rv2."), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("reinstall"), std::string::npos) << shown;
  EXPECT_TRUE(game.App().StoppedOnError());
}

}  // namespace
