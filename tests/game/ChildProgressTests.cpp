// A child's progress page as shipped, with the kx1 book: the child it was
// opened for (the one playing, or another from its own save file), what each
// panel shows of the record, the way back to the scene it was opened from,
// and pictures of it for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "profiles/ProfileList.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "scenes/ChildProgress.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;
namespace fs = std::filesystem;

HarnessOptions Kx1(bool screen) {
  HarnessOptions options;
  options.book = "kx1";
  options.screen = screen;
  return options;
}

class ChildProgressTest : public ::testing::Test {
 protected:
  explicit ChildProgressTest(HarnessOptions options = Kx1(false)) : game(options) {}

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Record(), nullptr);
  }
  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }
  ::testing::AssertionResult SceneChangeDone() {
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }
  void Open(const std::string& profileId, Scenes back = Scenes::levelselection) {
    ChildProgress::Open(profileId, back);
    ASSERT_TRUE(game.WaitForScene("ChildProgress"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Page(), nullptr);
  }
  ChildProgress* Page() const {
    engine::SceneObject* o = game.Find("ChildProgress");
    return o ? o->GetComponent<ChildProgress>() : nullptr;
  }
  std::string TextAt(const std::string& path) const {
    engine::SceneObject* o = game.Find(path);
    engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<no text at " + path + ">";
  }
  // Writes another child into the installation: the list and its save file.
  void AddChild(const std::string& name, std::vector<std::int32_t> completed) {
    std::string problem;
    ProfileList list = ProfileList::Read(game.DataFolder(), problem);
    const auto id = list.Add(name, 2);
    ASSERT_TRUE(id);
    ASSERT_TRUE(list.Save(game.DataFolder(), problem)) << problem;
    UserData record;
    record.InitialiseUser("kx1", static_cast<int>(completed.size()), 11);
    record.completedUnits = std::move(completed);
    record.trophies = std::vector<std::int32_t>{0, 333, 0, 0};
    engine::test::WriteFile(
        fs::path(ProfileList::FolderOf(game.DataFolder(), *id)) / "pk_kx1userdata.dat",
        *SerialiseHelper::Serialise(record));
    otherId = *id;
  }

  GameHarness game;
  std::string otherId;
};

TEST_F(ChildProgressTest, ThePlayingChildIsShownFromTheRecordInMemory) {
  // Not saved yet: the page shows what the game holds now.
  Record()->completedUnits = std::vector<std::int32_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  Record()->trophies = std::vector<std::int32_t>{630, 0, 0, 910};
  Open(UserDataManager::ProfileId());
  EXPECT_EQ(TextAt("Canvas/Title"), "Child 1");
  EXPECT_EQ(TextAt("Canvas/Map/Heading"), "The map: 5 of 12 places done");
  EXPECT_EQ(TextAt("Canvas/Scores/Area/Review1/Score"), "630");
  EXPECT_EQ(TextAt("Canvas/Scores/Area/Review4/Score"), "910");
  EXPECT_EQ(TextAt("Canvas/Scores/Area/Review4/Name"), "Final review");
  // kx1 has no third review.
  EXPECT_EQ(game.Find("Canvas/Scores/Area/Review3"), nullptr);
  // Done places in leaf, the others in steel.
  const auto colourOf = [this](int node) {
    engine::SceneObject* o = game.Find("Canvas/Map/Area/Node" + std::to_string(node));
    return o ? o->GetComponent<engine::Image>()->color : engine::Color::Clear();
  };
  EXPECT_EQ(colourOf(5), ChildProgress::kKnown);
  EXPECT_EQ(colourOf(6), ChildProgress::kNotYet);
  EXPECT_EQ(Page()->Summary().words.size(), 66u);
  EXPECT_NE(game.Find("Canvas/Words/Area/cat/Picture"), nullptr);
  EXPECT_EQ(game.Find("Canvas/Words/Area/cat/State"), nullptr);  // not yet: the grey track alone
}

TEST_F(ChildProgressTest, AnotherChildIsShownFromItsOwnFileAndBackLeadsWhereItCameFrom) {
  AddChild("Zo\xC3\xAB", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Record()->completedUnits = std::vector<std::int32_t>(12, 1);
  Open(otherId, Scenes::trophy);
  EXPECT_EQ(TextAt("Canvas/Title"), "Zo\xC3\xAB");
  EXPECT_EQ(TextAt("Canvas/Map/Heading"), "The map: 2 of 12 places done");
  EXPECT_EQ(TextAt("Canvas/Scores/Area/Review2/Score"), "333");
  // Reading another child never touches the playing child's record.
  EXPECT_EQ(Record()->completedUnits, std::vector<std::int32_t>(12, 1));

  ASSERT_TRUE(game.Tap("Canvas/BackButton"));
  ASSERT_TRUE(game.WaitForScene("Trophy"));
}

TEST_F(ChildProgressTest, ADamagedFileIsSaidOnThePageAndTheBackKeyGoesBack) {
  AddChild("Ben", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  engine::test::WriteFile(
      fs::path(ProfileList::FolderOf(game.DataFolder(), otherId)) / "pk_kx1userdata.dat",
      engine::test::ToBytes("<UserData><currentUnit>"));
  Open(otherId);
  EXPECT_EQ(TextAt("Canvas/Title"), "Ben");
  EXPECT_NE(TextAt("Canvas/Facts").find("is damaged"), std::string::npos) << TextAt("Canvas/Facts");
  EXPECT_EQ(TextAt("Canvas/Map/Heading"), "The map: 0 of 12 places done");
  game.TapKey(engine::Key::Escape);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
}

TEST(ChildProgressCells, EveryWordOfABookFitsItsAreaInTheLargestCellsThatHoldThem) {
  const auto holds = [](float cell, std::size_t words) {
    return static_cast<std::size_t>(970 / cell) * static_cast<std::size_t>(730 / cell) >= words;
  };
  // rv1's 48 words, kx1's 66, rv2's 113, and the books between.
  for (std::size_t words = 1; words <= 113; ++words) {
    SCOPED_TRACE(words);
    const float cell = ChildProgress::WordCellSize(words, 970, 730);
    EXPECT_TRUE(holds(cell, words));
    EXPECT_LE(cell, ChildProgress::kLargestCell);
    if (cell < ChildProgress::kLargestCell) {
      EXPECT_FALSE(holds(cell + 2, words));
    }
  }
  // A book far longer than any gets the smallest readable cells (the last rows are cut).
  EXPECT_EQ(ChildProgress::WordCellSize(400, 970, 730), ChildProgress::kSmallestCell);
  EXPECT_EQ(ChildProgress::WordCellSize(0, 970, 730), ChildProgress::kLargestCell);
}

// ---------------------------------------------------------------- pictures

// Pictures for a person to look at, written only when WW_MENU_SCENE_SHOTS
// names a folder.
class ChildProgressLook : public ChildProgressTest {
 protected:
  ChildProgressLook() : ChildProgressTest(Kx1(true)) {}
  void SetUp() override {
    const char* folder = std::getenv("WW_MENU_SCENE_SHOTS");
    if (!folder) GTEST_SKIP() << "set WW_MENU_SCENE_SHOTS to a folder for the pictures";
    folder_ = folder;
    fs::create_directories(folder_);
    ChildProgressTest::SetUp();
  }
  void Shot(const std::string& name) {
    game.Seconds(0.5);  // the card pictures arrive
    ASSERT_TRUE(game.Screenshot((folder_ / (name + ".png")).string()));
  }
  fs::path folder_;
};

TEST_F(ChildProgressLook, HalfwayThroughTheBook) {
  Record()->completedUnits = std::vector<std::int32_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  Record()->trophies = std::vector<std::int32_t>{630, 0, 0, 0};
  Open(UserDataManager::ProfileId());
  ASSERT_FALSE(HasFatalFailure());
  Shot("child_progress_halfway");
}

}  // namespace
