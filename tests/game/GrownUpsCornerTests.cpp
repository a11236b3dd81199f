// The grown-ups' corner, as a parent uses it: through the settings popup and
// the gate, a child added on the letter keypad, its volumes and time limit in
// its own player.conf, its progress started again, and removed (the gate again
// and a confirm) with its files. WW_MENU_SCENE_SHOTS=DIR writes the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/GrownUpGate.h"
#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "grownups/GrownUpsCorner.h"
#include "grownups/PlayTime.h"
#include "grownups/ProfilePicker.h"
#include "profiles/ProfileList.h"
#include "progress/ChildSettings.h"
#include "progress/PlayerSettings.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "scenes/LevelScene.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;

constexpr const char* kScreen = "GrownUpsCorner/Screen/";

struct GrownUpsCornerTest : ::testing::Test {
  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton", 30));
    ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); }, "the map"));
    ASSERT_TRUE(game.Tap("Canvas/Hud/SettingsButton"));
    game.Seconds(0.6);
    ASSERT_TRUE(game.Tap("Canvas/SettingsPopup/GrownUpsButton"));
    EXPECT_FALSE(Corner().IsOpen()) << "not before the gate";
    ASSERT_TRUE(game.AnswerGate());
    ASSERT_TRUE(Corner().IsOpen());
  }

  GrownUpsCorner& Corner() { return GrownUpsCorner::Ensure(game.App().GetWorld()); }
  ::testing::AssertionResult Tap(const std::string& path) { return game.Tap(kScreen + path); }
  ::testing::AssertionResult Type(const std::string& letters) {
    for (const char c : letters)
      if (auto tap = Tap(std::string("Letters/Key") + c); !tap) return tap;
    return ::testing::AssertionSuccess();
  }
  void Shot(const char* name) {
    const char* folder = std::getenv("WW_MENU_SCENE_SHOTS");
    if (!folder) return;
    fs::create_directories(folder);
    EXPECT_TRUE(game.Screenshot((fs::path(folder) / name).string()));
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path Data() const { return game.DataFolder(); }

  GameHarness game;
};

TEST_F(GrownUpsCornerTest, AChildIsAddedWithItsOwnSettingsAndRemovedWithItsFiles) {
  const Pace playing = GameRuntime::CurrentPace();
  Shot("corner-first.png");
  ASSERT_TRUE(Tap("Add"));
  ASSERT_TRUE(Type("BEN"));
  Shot("corner-letters.png");
  ASSERT_TRUE(Tap("Letters/Ok"));
  ASSERT_EQ(Corner().Children().Count(), 2u);
  EXPECT_EQ(Corner().Children().All()[1].name, "Ben");
  EXPECT_EQ(Corner().Picked(), "2");
  std::string problem;
  EXPECT_EQ(ProfileList::Read(Data().string(), problem).All(), Corner().Children().All());

  ASSERT_TRUE(Tap("Child/MusicDown"));
  ASSERT_TRUE(Tap("Child/MusicDown"));
  ASSERT_TRUE(Tap("Child/VoiceUp"));  // already at the most
  ASSERT_TRUE(Tap("Child/Limit"));
  ASSERT_TRUE(Tap("Child/Limit"));
  ASSERT_TRUE(Tap("Child/Pace"));  // from the new player's adaptive on to untimed
  Shot("corner-ben.png");
  std::vector<std::string> problems;
  const ChildSettings ben = ChildSettings::Read((Data() / "profiles" / "2").string(), problems);
  EXPECT_EQ(ben.musicVolume, 80);
  EXPECT_EQ(ben.voiceVolume, 100);
  EXPECT_EQ(ben.dailyMinutes, 30);
  EXPECT_EQ(ben.pace, Pace::Untimed);
  EXPECT_EQ(GameRuntime::CurrentPace(), playing) << "Ben is not the child playing";
  EXPECT_FALSE(fs::exists(Data() / PlayerSettings::kFileName))
      << "the first child's stays as it was";

  ASSERT_TRUE(Tap("Child/Rename"));
  ASSERT_TRUE(Tap("Letters/Back"));
  ASSERT_TRUE(Tap("Letters/Back"));
  ASSERT_TRUE(Type("O"));
  ASSERT_TRUE(Tap("Letters/Ok"));
  EXPECT_EQ(Corner().Children().Find("2")->name, "Bo");

  // Removing asks the gate again, then a plain question; No keeps the child.
  ASSERT_TRUE(Tap("Child/Remove"));
  ASSERT_TRUE(game.AnswerGate());
  Shot("corner-confirm.png");
  ASSERT_TRUE(Tap("Confirm/Box/No"));
  EXPECT_EQ(Corner().Children().Count(), 2u);
  ASSERT_TRUE(Tap("Child/Remove"));
  ASSERT_TRUE(game.AnswerGate());
  ASSERT_TRUE(Tap("Confirm/Box/Yes"));
  EXPECT_EQ(Corner().Children().Count(), 1u);
  EXPECT_FALSE(fs::exists(Data() / "profiles" / "2"));
  EXPECT_EQ(ProfileList::Read(Data().string(), problem).Count(), 1u);
  // The next child gets a new id, not the removed one's.
  ASSERT_TRUE(Tap("Add"));
  ASSERT_TRUE(Type("CY"));
  ASSERT_TRUE(Tap("Letters/Ok"));
  EXPECT_EQ(Corner().Picked(), "3");
  ASSERT_TRUE(Tap("Done"));
  EXPECT_FALSE(Corner().IsOpen());
}

TEST_F(GrownUpsCornerTest, SeeProgressOpensThePickedChildsPage) {
  ASSERT_TRUE(Tap("Add"));
  ASSERT_TRUE(Type("BEN"));
  ASSERT_TRUE(Tap("Letters/Ok"));
  ASSERT_TRUE(Tap("Child/Progress"));
  EXPECT_FALSE(Corner().IsOpen());
  ASSERT_TRUE(game.WaitForScene("ChildProgress"));
  EXPECT_EQ(GameRuntime::State().progressProfileId, "2");
  EXPECT_EQ(GameRuntime::State().profileId, "1") << "the child playing stays";
}

TEST_F(GrownUpsCornerTest, StartingTheBookAgainLeavesTheChildAtTheBeginning) {
  UserDataManager::Instance()->currentUser->currentUnit = 4;
  ASSERT_TRUE(UserDataManager::SaveUserData());
  ASSERT_TRUE(Tap("Child/Reset"));
  EXPECT_EQ(game.Player()->currentUnit, 4) << "not before the confirm";
  ASSERT_TRUE(Tap("Confirm/Box/Yes"));
  ASSERT_NE(game.Player(), nullptr);
  EXPECT_EQ(game.Player()->currentUnit, 1);
  EXPECT_EQ(GameHarness::Saved().currentUnit, 1);
  // Closing the corner fills the map anew from the new record.
  ASSERT_TRUE(Tap("Done"));
  const auto mapLoads = [&] {
    int loads = 0;
    for (const std::string& line : game.LogLines())
      loads += line.find("LevelSelection.scene.json") != std::string::npos;
    return loads;
  };
  ASSERT_TRUE(game.WaitUntil([&] { return mapLoads() == 2; }, "the map loaded again", 5));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  // The first child cannot be removed: its files are the data folder's own.
  const engine::SceneObject* remove = game.Find(std::string(kScreen) + "Child/Remove");
  ASSERT_NE(remove, nullptr);
  EXPECT_FALSE(remove->ActiveInHierarchy());
}

// A limit set for the child playing holds from that moment, and what the
// corner writes leaves the time played meanwhile as it was kept.
TEST_F(GrownUpsCornerTest, ALimitForTheChildPlayingHoldsAtOnceAndKeepsTheTimePlayed) {
  PlayTime& time = PlayTime::Ensure(game.App().GetWorld());
  time.SetClock([] { return Moment{0, "2030-03-14"}; });
  ASSERT_EQ(time.Settings().dailyMinutes, 0);
  ASSERT_TRUE(Tap("Child/Limit"));
  EXPECT_EQ(time.Settings().dailyMinutes, 15) << "not only from the next start";
  for (int second = 0; second < 60; ++second) time.Count(1, true);
  std::vector<std::string> problems;
  ASSERT_EQ(ChildSettings::Read(Data().string(), problems).playedSeconds, 60);
  ASSERT_TRUE(Tap("Child/MusicDown"));
  const ChildSettings kept = ChildSettings::Read(Data().string(), problems);
  EXPECT_EQ(kept.musicVolume, 90);
  EXPECT_EQ(kept.playedDay, "2030-03-14");
  EXPECT_EQ(kept.playedSeconds, 60);
}

// A child's robot is drawn from a picture made for its badge: at its own
// pixels on the 1920x1080 screen, or a little smaller, never scaled up.
TEST_F(GrownUpsCornerTest, EveryRobotBadgeShowsItsHeadAtItsOwnSizeOrSmaller) {
  ProfilePicker::Show(game.App().GetWorld(), [] {});
  for (const char* path : {"GrownUpsCorner/Screen/Child/Picture/Head", "PlayTime/Screen/Robot/Head",
                           "ProfilePicker/Screen/Child1/Robot/Head"}) {
    SCOPED_TRACE(path);
    const engine::SceneObject* head = game.Find(path);
    ASSERT_NE(head, nullptr);
    const engine::Image* image = head->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(game.WaitUntil([&] { return image->sprite != nullptr; }, "the head picture", 5));
    EXPECT_TRUE(image->preserveAspect);
    const engine::Vector2 box = head->GetRectTransform()->Size();
    const engine::RectInt& pixels = image->sprite->Region();
    const float scale = std::min(box.x / static_cast<float>(pixels.width),
                                 box.y / static_cast<float>(pixels.height));
    EXPECT_LE(scale, 1.0f) << "scaled up from " << pixels.width << "x" << pixels.height;
    EXPECT_GE(scale, 0.9f) << "scaled down from " << pixels.width << "x" << pixels.height;
  }
}

TEST_F(GrownUpsCornerTest, EveryButtonIsABigTarget) {
  for (const char* path : {"Add", "Done", "Quit", "Children/Child1", "Child/Rename", "Child/Robot",
                           "Child/Progress", "Child/MusicDown", "Child/MusicUp", "Child/VoiceDown",
                           "Child/VoiceUp", "Child/Limit", "Child/Pace", "Child/Reset"}) {
    SCOPED_TRACE(path);
    const engine::SceneObject* button = game.Find(kScreen + std::string(path));
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->GetRectTransform()->Size().x, 130);
    EXPECT_GE(button->GetRectTransform()->Size().y, 130);
    EXPECT_TRUE(game.Driver().TapReaches(*button));
  }
}

// Where an object's rectangle lies on the corner's page.
engine::Rect RectOnPage(const engine::SceneObject& object, const engine::SceneObject& page) {
  engine::Vector2 corners[4];
  object.GetRectTransform()->CornersIn(page.GetTransform(), corners);
  return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Top() && b.y < a.Top();
}

// A label's text as drawn: on at most `maxLines` lines, each as wide as the
// font measures it and no wider than the label, the lines no taller than it,
// and every letter of the text on them (no word broken between letters).
::testing::AssertionResult DrawnInside(const engine::Text& text, engine::FontLibrary& fonts,
                                       std::size_t maxLines) {
  const std::vector<std::u32string> lines = text.Lines(fonts);
  const auto font = fonts.Get(text.font, text.fontSize);
  const engine::Vector2 size = text.GetRectTransform()->Size();
  if (!font || lines.empty()) return ::testing::AssertionFailure() << "nothing drawn";
  if (lines.size() > maxLines)
    return ::testing::AssertionFailure() << lines.size() << " lines at size " << text.fontSize;
  std::u32string joined;
  for (const std::u32string& line : lines) {
    if (font->MeasureLine(line) > size.x)
      return ::testing::AssertionFailure()
             << "a line " << font->MeasureLine(line) << " wide in " << size.x;
    joined += (joined.empty() ? U"" : U" ") + line;
  }
  if (joined != engine::Font::DecodeUtf8(text.text))
    return ::testing::AssertionFailure() << "a word broken between letters";
  const float height = font->LineHeight() * static_cast<float>(lines.size());
  if (height > size.y)
    return ::testing::AssertionFailure() << "lines " << height << " tall in " << size.y;
  return ::testing::AssertionSuccess();
}

// The heading names the child picked and marks the one playing; a name of
// sixteen of the widest letters stays on its line, between the picture and
// Done, clear of every button; the tiles keep the name inside them too.
TEST_F(GrownUpsCornerTest, ALongNameStaysInItsPlaceAndClearOfTheButtons) {
  engine::FontLibrary& fonts = game.App().GetFonts();
  const engine::SceneObject* page = game.Find("GrownUpsCorner/Screen");
  ASSERT_NE(page, nullptr);
  for (const char* name : {"Bo", "Child 1", "Maximilian Smith", "Wwwwwwwwwwwwwwww",
                           "WWWWWWWWWWWWWWWW", "MMMM MMMM MMMMMM"}) {
    SCOPED_TRACE(name);
    std::string problem;
    ProfileList list = ProfileList::Read(Data().string(), problem);
    if (list.Count() < 2) {
      ASSERT_TRUE(list.Add(name, 1));
    }
    for (const char* id : {"1", "2"}) ASSERT_TRUE(list.Rename(id, name));
    ASSERT_TRUE(list.Save(Data().string(), problem)) << problem;
    GrownUpsCorner::Show(game.App().GetWorld());
    game.Frames(2);
    if (name == std::string("WWWWWWWWWWWWWWWW")) Shot("corner-long-name.png");

    const engine::SceneObject* heading = game.Find(std::string(kScreen) + "Child/Name");
    const engine::SceneObject* playing = game.Find(std::string(kScreen) + "Child/Playing");
    ASSERT_TRUE(heading && playing);
    const engine::Text* nameText = heading->GetComponent<engine::Text>();
    const engine::Text* playingText = playing->GetComponent<engine::Text>();
    ASSERT_TRUE(nameText && playingText);
    EXPECT_EQ(nameText->text, name);
    EXPECT_EQ(playingText->text, "playing now");
    EXPECT_TRUE(DrawnInside(*nameText, fonts, 1));
    EXPECT_TRUE(DrawnInside(*playingText, fonts, 1));
    EXPECT_GE(nameText->fontSize, 24) << "still legible at arm's length";

    std::vector<const engine::SceneObject*> others;
    for (const engine::Button* button : page->GetComponentsInChildren<engine::Button>())
      if (button->Owner().ActiveInHierarchy()) others.push_back(&button->Owner());
    others.push_back(game.Find(std::string(kScreen) + "Child/Picture"));
    others.push_back(game.Find(std::string(kScreen) + "Title"));
    // The line for messages too ("Started again.", a file that could not be saved).
    const engine::SceneObject* status = game.Find(std::string(kScreen) + "Status");
    ASSERT_NE(status, nullptr);
    for (const engine::SceneObject* label : {heading, playing, status})
      for (const engine::SceneObject* other : others) {
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(Overlap(RectOnPage(*label, *page), RectOnPage(*other, *page)))
            << label->Name() << " over " << other->Path();
      }
    EXPECT_FALSE(Overlap(RectOnPage(*heading, *page), RectOnPage(*playing, *page)));
    EXPECT_FALSE(Overlap(RectOnPage(*heading, *page), RectOnPage(*status, *page)));

    for (const char* tile : {"Children/Child1", "Children/Child2"}) {
      const engine::SceneObject* button = game.Find(std::string(kScreen) + tile);
      ASSERT_NE(button, nullptr);
      const engine::Text* word = button->GetComponentInChildren<engine::Text>();
      ASSERT_NE(word, nullptr);
      EXPECT_TRUE(DrawnInside(*word, fonts, 2)) << tile;
    }

    // "Who is playing?" names the children under their robots, on two lines at most.
    ProfilePicker::Show(game.App().GetWorld(), [] {});
    game.Frames(1);
    const engine::SceneObject* picker = game.Find("ProfilePicker/Screen");
    ASSERT_NE(picker, nullptr);
    std::vector<engine::Rect> names;
    for (const char* choice : {"Child1", "Child2"}) {
      const engine::SceneObject* label =
          game.Find("ProfilePicker/Screen/" + std::string(choice) + "/Name");
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(DrawnInside(*label->GetComponent<engine::Text>(), fonts, 2)) << choice;
      names.push_back(RectOnPage(*label, *picker));
    }
    EXPECT_FALSE(Overlap(names[0], names[1]));
  }
  Corner().Close();
  Shot("who-is-playing-long-names.png");
}

}  // namespace

namespace {

// A daily limit of 15 minutes with 14 and a half played: the game in progress
// plays on past the limit, the map then shows the break, and only the gate lifts it.
TEST(PlayTimeLimit, TheBreakWaitsForTheMapAndOnlyTheGateLiftsIt) {
  GameHarness game;
  {
    std::ofstream conf(fs::path(game.DataFolder()) / PlayerSettings::kFileName);
    conf << "dailyMinutes = 15\nplayedDay = 2027-01-01\nplayedSeconds = 870\n";
  }
  game.Boot();
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton", 30));
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  PlayTime& time = PlayTime::Ensure(game.App().GetWorld());
  time.SetClock([] { return Moment{0, "2027-01-01"}; });
  EXPECT_FALSE(time.BreakShown());

  // Into the first game before the time is up, and on playing past it.
  ASSERT_TRUE(game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); }, "the map"));
  const LevelScene* map = game.App().GetWorld().FindFirst<LevelScene>();
  ASSERT_TRUE(map && !map->AllNodesShown().empty() && map->AllNodesShown()[0]);
  ASSERT_TRUE(game.Tap(map->AllNodesShown()[0]->Owner().Path()));
  ASSERT_TRUE(game.WaitUntil(
      [&] { return game.App().GetScenes().ActiveSceneName() != "LevelSelection"; }, "a game"));
  game.Seconds(40);
  EXPECT_FALSE(time.BreakShown()) << "a game in progress is played to its end";
  EXPECT_NE(game.App().GetScenes().ActiveSceneName(), "LevelSelection");

  // Back on the map (as the pause popup's map button leads there), the break.
  WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(game.WaitUntil([&] { return time.BreakShown(); }, "the break", 2));
  if (const char* folder = std::getenv("WW_MENU_SCENE_SHOTS")) {
    game.Seconds(0.5);
    ASSERT_TRUE(game.Screenshot((fs::path(folder) / "time-for-a-break.png").string()));
  }
  std::vector<std::string> problems;
  EXPECT_GE(ChildSettings::Read(game.DataFolder(), problems).playedSeconds, 900);
  // The map under it takes no taps; a grown-up lifts it for the rest of the day.
  EXPECT_FALSE(game.Driver().TapReaches(*game.Find("Canvas/Hud/SettingsButton")));
  ASSERT_TRUE(game.Tap("PlayTime/Screen/GrownUps"));
  ASSERT_TRUE(game.AnswerGate());
  EXPECT_FALSE(time.BreakShown());
  EXPECT_EQ(ChildSettings::Read(game.DataFolder(), problems).breakLiftedDay, "2027-01-01");
  game.Seconds(5);
  EXPECT_FALSE(time.BreakShown());
}

}  // namespace

namespace {

// The volumes a grown-up set for the child: the map's music plays at its
// scene volume times the child's, every sound made at the child's voice and
// effects volume; a change in the corner is heard at once.
TEST(ChildVolumes, TheChildsVolumesReachTheMusicAndTheSounds) {
  const auto mapMusic = [](GameHarness& game) -> engine::AudioSource* {
    game.Boot();
    if (!game.WaitForObject("Canvas/EnterButton", 30) || !game.Tap("Canvas/EnterButton") ||
        !game.WaitForScene("LevelSelection"))
      return nullptr;
    engine::Camera* camera = engine::Camera::Main(game.App().GetWorld());
    return camera ? camera->Owner().GetComponent<engine::AudioSource>() : nullptr;
  };
  GameHarness plain;
  const engine::AudioSource* full = mapMusic(plain);
  ASSERT_NE(full, nullptr);
  const float sceneVolume = full->volume;
  ASSERT_GT(sceneVolume, 0);

  GameHarness game;
  {
    std::ofstream conf(fs::path(game.DataFolder()) / PlayerSettings::kFileName);
    conf << "musicVolume = 50\nvoiceVolume = 30\n";
  }
  engine::AudioSource* music = mapMusic(game);
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(music->volume, sceneVolume * 0.5f);
  AudioManager* audio = AudioManager::Main();
  ASSERT_NE(audio, nullptr);
  const auto clip = engine::AudioClip::Create("beep", 1, 44100, std::vector<float>(441, 0.1f));
  const auto sound = audio->NewSound(clip);
  ASSERT_TRUE(sound && sound->source);
  EXPECT_FLOAT_EQ(sound->source->volume, 0.3f);

  // Through the corner: the music one step louder, at once.
  ASSERT_TRUE(game.Tap("Canvas/Hud/SettingsButton"));
  game.Seconds(0.6);
  ASSERT_TRUE(game.Tap("Canvas/SettingsPopup/GrownUpsButton"));
  ASSERT_TRUE(game.AnswerGate());
  ASSERT_TRUE(game.Tap(std::string(kScreen) + "Child/MusicUp"));
  ASSERT_TRUE(game.Tap(std::string(kScreen) + "Child/VoiceDown"));
  EXPECT_FLOAT_EQ(music->volume, sceneVolume * 0.6f);
  EXPECT_FLOAT_EQ(sound->source->volume, 0.2f);
}

}  // namespace
