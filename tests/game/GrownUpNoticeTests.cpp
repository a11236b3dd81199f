// The grown-up's notice in the running game: a save file that cannot be read,
// or progress that cannot be saved at all, is said once on screen above the
// game, a large button closes it, and the game plays on. A record from an
// older book is fitted at boot before the first scene sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/GrownUpNotice.h"
#include "engine/io/FileOps.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Text.h"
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

}  // namespace
