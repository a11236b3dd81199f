// The grown-up's notice in the running game: a save file that cannot be read,
// or progress that cannot be saved at all, is said once on screen above the
// game, a large button closes it, and the game plays on. A record from an
// older book is fitted at boot before the first scene sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GrownUpNotice.h"
#include "core/TouchDispatcher.h"
#include "core/WindowManager.h"
#include "engine/io/FileOps.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "minigames/CardDropSlot.h"
#include "minigames/DraggingCard.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;

constexpr const char* kPanel = "GrownUpNotice/Panel";
constexpr const char* kClose = "GrownUpNotice/Panel/Close";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string RecordText(const UserData& record) {
  const auto bytes = SerialiseHelper::Serialise(record);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

struct GrownUpNoticeTest : ::testing::Test {
  ~GrownUpNoticeTest() override { engine::fileops::SetFaultHook({}); }

  fs::path SaveFile() const { return fs::path(game.DataFolder()) / "pk_fixtureuserdata.dat"; }

  // Boots to the first scene and saves the record there, as its play button does.
  void BootToIntro() {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    UserDataManager::SaveUserData();
    ASSERT_TRUE(game.WaitForLog("Saving userdata failed"));
    game.Frames(2);
  }

  bool PanelShown() const {
    const engine::SceneObject* panel = game.Find(kPanel);
    return panel && panel->ActiveInHierarchy();
  }

  std::string Message() const {
    const engine::SceneObject* message = game.Find(std::string(kPanel) + "/Message");
    const engine::Text* text = message ? message->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string("<no message>");
  }

  GameHarness game;
};

TEST_F(GrownUpNoticeTest, AnUnreadableSaveIsToldOnceLeftAloneAndTheGamePlaysOn) {
  UserData saved;
  saved.InitialiseUser("fixture", 6, 11);
  saved.currentUnit = 4;
  WriteFile(SaveFile(), RecordText(saved));
  const fs::path path = SaveFile();
  engine::fileops::SetFaultHook(
      [path](engine::fileops::Operation operation, const std::string& target, std::string& error) {
        if (operation != engine::fileops::Operation::kRead || fs::path(target) != path)
          return false;
        error = "cannot open '" + target + "': Permission denied";
        return true;
      });
  BootToIntro();
  EXPECT_TRUE(PanelShown());
  EXPECT_NE(Message().find("saved progress cannot be read"), std::string::npos) << Message();
  ASSERT_TRUE(game.Screenshot((fs::path(game.DataFolder()) / "notice.png").string()));

  // The close button is a large target and reaches the finger above the scene.
  const engine::SceneObject* close = game.Find(kClose);
  ASSERT_NE(close, nullptr);
  EXPECT_GE(close->GetRectTransform()->sizeDelta.x, 130);
  EXPECT_GE(close->GetRectTransform()->sizeDelta.y, 130);
  ASSERT_TRUE(game.Tap(kClose));
  game.Frames(2);
  EXPECT_FALSE(PanelShown());

  // Later saves fail the same way, but the grown-up is not told again.
  EXPECT_FALSE(UserDataManager::SaveUserData());
  game.Seconds(1);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(GameRuntime::Notices().All().size(), 1u);
  EXPECT_EQ(game.State()["scene"], "Intro");
  EXPECT_EQ(game.Player()->currentUnit, 1);  // a new record, in memory only
  engine::fileops::SetFaultHook({});
  EXPECT_EQ(ReadFile(SaveFile()), RecordText(saved));
  EXPECT_FALSE(fs::exists(SaveFile().string() + UserDataManager::kCorruptSuffix + "1"));
}

// Damaged progress that is set aside is told once, with where the file was kept,
// whether play goes on from the last good copy or from a new player.
TEST(GrownUpNoticeSetAside, ADamagedSaveSetAsideIsToldOnceWithWhereItWasKept) {
  UserData good;
  good.InitialiseUser("fixture", 6, 11);
  good.currentUnit = 3;
  struct Case {
    const char* what;
    std::string save;    // the damaged file
    bool backup;         // a good .bak beside it
    const char* aside;   // what the damaged file is kept as
    const char* goesOn;  // the notice's last words
    int unit;            // where the player is then
  };
  const std::vector<Case> cases = {
      {"not XML, no backup", "pk userdata", false, ".corrupt-1", "A new player has started.", 1},
      {"not UTF-8, a good backup", "<UserData><bookId>fixtur\xE9</bookId></UserData>", true,
       ".corrupt-1", "from the last good copy", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness booted;
    const fs::path save = fs::path(booted.DataFolder()) / "pk_fixtureuserdata.dat";
    WriteFile(save, c.save);
    if (c.backup) WriteFile(save.string() + UserDataManager::kBackupSuffix, RecordText(good));
    booted.Boot();
    ASSERT_TRUE(booted.WaitForScene("Intro"));
    booted.Frames(2);
    const engine::SceneObject* panel = booted.Find(kPanel);
    ASSERT_TRUE(panel && panel->ActiveInHierarchy());
    const engine::SceneObject* message = booted.Find(std::string(kPanel) + "/Message");
    const std::string shown = message->GetComponent<engine::Text>()->text;
    EXPECT_NE(shown.find("damaged"), std::string::npos) << shown;
    EXPECT_NE(shown.find("kept as " + save.string() + c.aside), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.goesOn), std::string::npos) << shown;
    EXPECT_EQ(ReadFile(save.string() + c.aside), c.save);
    EXPECT_EQ(booted.Player()->currentUnit, c.unit);

    // Once: closed, it stays closed through the saves and scenes that follow.
    ASSERT_TRUE(booted.Tap(kClose));
    booted.Frames(2);
    ASSERT_TRUE(UserDataManager::SaveUserData());
    booted.Seconds(1);
    EXPECT_FALSE(panel->ActiveInHierarchy());
    EXPECT_EQ(GameRuntime::Notices().All().size(), 1u);
  }
}

TEST_F(GrownUpNoticeTest, AFolderInPlaceOfTheSaveFileIsToldOnce) {
  fs::create_directory(SaveFile());
  BootToIntro();
  EXPECT_TRUE(PanelShown());
  EXPECT_NE(Message().find("Progress is not being saved"), std::string::npos) << Message();
  ASSERT_TRUE(game.Tap(kClose));
  game.Frames(2);
  EXPECT_FALSE(UserDataManager::SaveUserData());
  game.Frames(2);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(GameRuntime::Notices().All().size(), 1u);
  EXPECT_TRUE(fs::is_directory(SaveFile()));
}

TEST_F(GrownUpNoticeTest, ARecordFromAnOlderBookIsFittedBeforeTheFirstScene) {
  UserData older;
  older.InitialiseUser("fixture", 3, 9);  // the book has since grown to 6 units, 11 achievements
  older.currentUnit = 2147483647;
  older.currentBonus = -4;
  older.bookId.reset();  // read back as empty: the book's special words would be lost
  const std::string original = RecordText(older);
  WriteFile(SaveFile(), original);
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  ASSERT_TRUE(UserDataManager::SaveUserData());
  ASSERT_TRUE(game.WaitForLog("Userdata saved in"));
  EXPECT_TRUE(game.LogContains(
      "Userdata brought into the book's range: bookId '' -> 'fixture'; currentUnit "
      "2147483647 -> 7"));
  const UserData* player = game.Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->bookId, "fixture");
  EXPECT_EQ(player->currentUnit, 7);
  EXPECT_EQ(player->currentBonus, 0);
  EXPECT_EQ(player->completedUnits->size(), 6u);
  EXPECT_EQ(player->achievements->size(), 11u);
  EXPECT_EQ(ReadFile(SaveFile().string() + UserDataManager::kCorruptSuffix + "1"), original);
  EXPECT_FALSE(PanelShown());  // a fitted record is no news for the grown-up
}

// ------------------------------------------------------------------ the notice never takes a
// control

// What a finger can use in a scene: buttons, touch dispatchers, the drag game's cards
// and drop target. A background that fills most of the screen is not a control.
std::vector<const engine::SceneObject*> Controls(GameHarness& game) {
  std::vector<const engine::SceneObject*> found;
  std::function<void(const engine::SceneObject&)> visit = [&](const engine::SceneObject& o) {
    if (!o.ActiveSelf()) return;
    const bool control = o.GetComponent<engine::Button>() || o.GetComponent<TouchDispatcher>() ||
                         o.GetComponent<CardDropSlot>() || o.GetComponent<DraggingCard>();
    const auto rect = game.Driver().ScreenRect(o);
    if (control && rect && rect->width * rect->height < 1920 * 1080 / 2 &&
        o.Path().rfind(GrownUpNotice::kObjectName, 0) != 0)
      found.push_back(&o);
    for (const auto& child : o.Children()) visit(*child);
  };
  for (const engine::Scene* scene :
       {game.App().GetWorld().ActiveScene(), &game.App().GetWorld().PersistentScene()})
    if (scene)
      for (const auto& root : scene->Roots()) visit(*root);
  return found;
}

bool Overlap(const engine::RectF& a, const engine::RectF& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class GrownUpNoticePlace : public ::testing::TestWithParam<std::string> {
 protected:
  GrownUpNoticePlace() : game(Book(GetParam())) {}

  static game::test::HarnessOptions Book(const std::string& book) {
    game::test::HarnessOptions options;
    options.book = book;
    return options;
  }

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    UserDataManager* users = UserDataManager::Instance();
    ASSERT_TRUE(users && users->currentUser);
    std::fill(users->currentUser->tutorialStatus->begin(),
              users->currentUser->tutorialStatus->end(), 1);
    // The longest notice the game writes, with a long folder in it.
    GameRuntime::Notices().Post(
        "test",
        "The saved progress cannot be read (Permission denied), so what is played now "
        "cannot be kept. The game goes on. Once /home/someone/.local/share/WordWorks/"
        "WordWorks/pk_kx1userdata.dat can be read again, restart the game.");
    game.Frames(2);
  }

  // Every control reached with the notice hidden is still reached, and none lies
  // under the notice's panel at all.
  void ExpectEveryControlFree(const std::string& where) {
    engine::SceneObject* panel = game.Find(kPanel);
    ASSERT_NE(panel, nullptr);
    panel->SetActive(false);
    game.Frames(1);
    std::vector<const engine::SceneObject*> reached;
    for (const engine::SceneObject* control : Controls(game))
      if (game.Driver().TapReaches(*control)) reached.push_back(control);
    panel->SetActive(true);
    game.Frames(1);
    EXPECT_FALSE(reached.empty()) << where;
    const auto panelRect = game.Driver().ScreenRect(*panel);
    ASSERT_TRUE(panelRect);
    for (const engine::SceneObject* control : reached) {
      EXPECT_TRUE(game.Driver().TapReaches(*control)) << where << ": " << control->Path();
      EXPECT_FALSE(Overlap(*game.Driver().ScreenRect(*control), *panelRect))
          << where << ": the notice lies over " << control->Path();
    }
    if (const char* folder = std::getenv("WW_NOTICE_SHOTS")) {
      EXPECT_TRUE(
          game.Screenshot(std::string(folder) + "/notice_" + GetParam() + "_" + where + ".png"));
    }
  }

  ::testing::AssertionResult Open(WindowManager::GameScenes scene, int unit = 1, int stage = 1,
                                  int type = 0) {
    GameManager& manager = *GameManager::Instance();
    manager.selectedUnit = unit;
    manager.selectedDifficulty = stage;
    manager.currentUnitType = type;
    manager.isReloading = false;
    WindowManager::ChangeScene(scene);
    if (auto r = game.WaitForScene(WindowManager::SceneName(static_cast<std::int32_t>(scene))); !r)
      return r;
    if (auto r = game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                                "the end of the scene change");
        !r)
      return r;
    game.Seconds(4);  // the game deals its cards and asks
    return ::testing::AssertionSuccess();
  }

  GameHarness game;
};

TEST_P(GrownUpNoticePlace, TheIntroAndTheMenusKeepEveryControlFree) {
  using Scenes = WindowManager::GameScenes;
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton"));
  ExpectEveryControlFree("intro");
  for (const auto& [scene, name] :
       std::vector<std::pair<Scenes, std::string>>{{Scenes::levelselection, "map"},
                                                   {Scenes::practice, "practice"},
                                                   {Scenes::trophy, "trophy"}}) {
    ASSERT_TRUE(Open(scene));
    ExpectEveryControlFree(name);
  }
}

TEST_P(GrownUpNoticePlace, EveryGameAndItsPausePopupKeepEveryControlFree) {
  using Scenes = WindowManager::GameScenes;
  struct Case {
    Scenes scene;
    int stage, type;
    const char* name;
  };
  // The book's first node of each game type ("index,name,text,type,...").
  const auto firstOfType = [](int type) {
    const std::vector<std::string>& lines = GameManager::Instance()->LevelData();
    for (std::size_t unit = 1; unit < lines.size(); ++unit) {
      std::size_t at = 0;
      for (int comma = 0; comma < 3 && at != std::string::npos; ++comma)
        at = lines[unit].find(',', comma == 0 ? 0 : at + 1);
      if (at != std::string::npos && std::atoi(lines[unit].c_str() + at + 1) == type)
        return static_cast<int>(unit);
    }
    return 0;
  };
  for (const Case& c : std::vector<Case>{{Scenes::game1, 2, 1, "singletap"},
                                         {Scenes::game2, 3, 2, "drag"},
                                         {Scenes::game3, 2, 3, "doubletap"},
                                         {Scenes::game4, 1, 4, "review"}}) {
    SCOPED_TRACE(c.name);
    const int unit = firstOfType(c.type);
    ASSERT_GT(unit, 0);
    ASSERT_TRUE(Open(c.scene, unit, c.stage, c.type));
    ExpectEveryControlFree(c.name);
    ASSERT_TRUE(game.Tap("Canvas/PauseButton"));
    game.Seconds(1);
    ExpectEveryControlFree(std::string(c.name) + "_paused");
  }
}

// Each demo book: the maps differ, and the book's first units are of other kinds.
INSTANTIATE_TEST_SUITE_P(DemoBooks, GrownUpNoticePlace, ::testing::Values("kx1", "rv1", "rv2"));

}  // namespace
