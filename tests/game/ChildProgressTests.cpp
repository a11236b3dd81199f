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
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "grownups/GrownUpsCorner.h"
#include "grownups/RobotBadge.h"
#include "profiles/ProfileList.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "scenes/ChildProgress.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tests/fixtures/harness/GameHarness.h"
#include "wordmemory/Moment.h"
#include "wordmemory/WordMemory.h"
#include "wordmemory/WordMemoryKeeper.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;
namespace fs = std::filesystem;

// Only book and screen are set here; the other harness options keep their defaults. Despite its
// name it serves other books too: the long-book pictures pass "rv2".
HarnessOptions Kx1(bool screen, const std::string& book = "kx1") {
  HarnessOptions options;
  options.book = book;
  options.screen = screen;
  return options;
}

// A test starts with the game on the Intro scene, puts its data into the live record, a save file
// or the word memory, then calls Open and reads the page by object paths. The data goes in before
// Open in each test, so keep that order when adding one.
class ChildProgressTest : public ::testing::Test {
 protected:
  explicit ChildProgressTest(HarnessOptions options = Kx1(false)) : game(options) {}

  // A failed ASSERT here keeps the test body from running. The last one is what lets tests use
  // Record() without a null check.
  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Record(), nullptr);
  }
  // Gives a borrowed pointer into the manager's own record, so a write through it changes what the
  // game holds at once. It is null while there is no manager or no current user.
  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }
  ::testing::AssertionResult SceneChangeDone() {
    // Finding the new scene is not taken as the end of the change: the transition may still be
    // running, so callers wait for the scene first and for this second.
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }
  // An ASSERT that fails in here leaves only this function and the calling test goes on. A test
  // that must not continue checks HasFatalFailure() afterwards, as the picture tests do before
  // their screenshot.
  void Open(const std::string& profileId, Scenes back = Scenes::levelselection) {
    ChildProgress::Open(profileId, back);
    ASSERT_TRUE(game.WaitForScene("ChildProgress"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Page(), nullptr);
  }
  // Looked up anew on each call, so no pointer to the page is kept across a scene change; null
  // when the page is not there.
  ChildProgress* Page() const {
    engine::SceneObject* o = game.Find("ChildProgress");
    return o ? o->GetComponent<ChildProgress>() : nullptr;
  }
  // A missing object or text gives a message with the path in it, so a failed comparison prints
  // where it looked. The searches for part of a text fail on it as well.
  std::string TextAt(const std::string& path) const {
    engine::SceneObject* o = game.Find(path);
    engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<no text at " + path + ">";
  }
  // Writes another child into the installation: the list and its save file.
  void AddChild(const std::string& name, std::vector<std::int32_t> completed) {
    std::string problem;
    ProfileList list = ProfileList::Read(game.DataFolder(), problem);
    // The 2 is the robot the new child picks; the badge test compares with RobotBadge::Colour(2).
    const auto id = list.Add(name, 2);
    ASSERT_TRUE(id);
    ASSERT_TRUE(list.Save(game.DataFolder(), problem)) << problem;
    UserData record;
    // The number of places is taken from the list's size, so this must come before the list is
    // moved from on the next line.
    record.InitialiseUser("kx1", static_cast<int>(completed.size()), 11);
    record.completedUnits = std::move(completed);
    // Only the second slot has a score, which must turn up as Review2 and nowhere else.
    record.trophies = std::vector<std::int32_t>{0, 333, 0, 0};
    // The record goes into the folder belonging to the id the list has just given out, so the list
    // entry and the save file belong together.
    engine::test::WriteFile(
        fs::path(ProfileList::FolderOf(game.DataFolder(), *id)) / "pk_kx1userdata.dat",
        *SerialiseHelper::Serialise(record));
    // Set last: if a step above fails, otherId stays as it was, which is empty on a first call.
    otherId = *id;
  }

  // The playing child's answers and play in the installation's word memory,
  // `daysAgo` days before today at noon.
  static void Answer(const std::string& word, bool right, int daysAgo, int times = 1) {
    WordMemory* memory = WordMemoryKeeper::Instance()->Memory();
    ASSERT_NE(memory, nullptr);
    const Moment at = Noon(daysAgo);
    // Profile "1" is the child playing. One session and one moment serve all the repeats, so
    // `times` answers fall on the same day.
    const std::int64_t session = memory->StartSession("1", "kx1", at);
    AnsweredWord answer;
    answer.book = "kx1";
    answer.unit = 1;
    answer.unitType = 1;
    answer.stage = 1;
    answer.wordKey = word;
    answer.right = right;
    answer.seconds = 1.5;
    for (int i = 0; i < times; ++i) ASSERT_TRUE(memory->Record(answer, "1", session, at));
  }
  static void Play(int daysAgo, double minutes) {
    WordMemory* memory = WordMemoryKeeper::Instance()->Memory();
    ASSERT_NE(memory, nullptr);
    const Moment at = Noon(daysAgo);
    const std::int64_t session = memory->StartSession("1", "kx1", at);
    // The session's end is only a minute after its start, while the time played is handed over
    // separately in seconds: 12 minutes go in as 720. The bars follow that figure and not the
    // distance between the two moments.
    ASSERT_TRUE(memory->ExtendSession(session, Moment::At(at.unixSeconds + 60), minutes * 60));
  }
  static Moment Noon(int daysAgo) {
    const Moment now = Moment::Now();
    // Goes back 86400 seconds for each day. The day label is shifted by calendar days from today's
    // on its own, so it does not depend on the label Moment::At gives this instant, and a clock
    // change in between cannot alter it.
    const Moment noon = Moment::At(now.unixSeconds - static_cast<std::int64_t>(daysAgo) * 86400);
    return {noon.unixSeconds, Moment::ShiftDay(now.day, -daysAgo)};
  }
  // Null when the object or its image is missing. Tests use that to check that something is not
  // drawn, so one expecting an image must assert it before reading from it.
  engine::Image* ImageAt(const std::string& path) const {
    engine::SceneObject* o = game.Find(path);
    return o ? o->GetComponent<engine::Image>() : nullptr;
  }

  // Built from the options with the fixture but booted only in SetUp, so a test skipped before
  // then never starts the game.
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
  // The playing child has all twelve places done and the other two, so a page reading the wrong
  // record would say 12.
  Record()->completedUnits = std::vector<std::int32_t>(12, 1);
  // Any scene but Open's default shows that the way back is really carried along.
  Open(otherId, Scenes::trophy);
  EXPECT_EQ(TextAt("Canvas/Title"), "Zo\xC3\xAB");
  const engine::Image* badge = ImageAt("Canvas/Robot/Badge");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->color, RobotBadge::Colour(2)) << "the robot the child picked";
  EXPECT_EQ(TextAt("Canvas/Map/Heading"), "The map: 2 of 12 places done");
  EXPECT_EQ(TextAt("Canvas/Scores/Area/Review2/Score"), "333");
  // Reading another child never touches the playing child's record.
  EXPECT_EQ(Record()->completedUnits, std::vector<std::int32_t>(12, 1));

  ASSERT_TRUE(game.Tap("Canvas/BackButton"));
  ASSERT_TRUE(game.WaitForScene("Trophy"));
}

TEST_F(ChildProgressTest, ADamagedFileIsSaidOnThePageAndTheBackKeyGoesBack) {
  AddChild("Ben", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Replaces the good file AddChild wrote with XML that breaks off. The name is still shown
  // because it comes from the profile list and not from this file.
  engine::test::WriteFile(
      fs::path(ProfileList::FolderOf(game.DataFolder(), otherId)) / "pk_kx1userdata.dat",
      engine::test::ToBytes("<UserData><currentUnit>"));
  Open(otherId);
  EXPECT_EQ(TextAt("Canvas/Title"), "Ben");
  EXPECT_NE(TextAt("Canvas/Facts").find("is damaged"), std::string::npos) << TextAt("Canvas/Facts");
  // The twelve comes from the book, so the map is complete even without a readable record; the one
  // place done in the replaced file must not appear.
  EXPECT_EQ(TextAt("Canvas/Map/Heading"), "The map: 0 of 12 places done");
  game.TapKey(engine::Key::Escape);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
}

TEST_F(ChildProgressTest, TheWordMemoryGivesTheRingsTheMissedWordsAndTheBars) {
  for (const int day : {3, 2, 1}) Answer("cat", true, day);  // right on three days: known
  Answer("dog", true, 0);                                    // once: learning
  // Four misses against cow's two settle the order of the missed words, though cow's are the more
  // recent.
  Answer("teddy", false, 1, 4);
  Answer("cow", false, 0, 2);
  Play(0, 12);
  Play(13, 30);
  Play(14, 50);  // before the fourteen days
  Open("1");
  const engine::Image* cat = ImageAt("Canvas/Words/Area/cat/State");
  const engine::Image* dog = ImageAt("Canvas/Words/Area/dog/State");
  ASSERT_NE(cat, nullptr);
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(cat->color, ChildProgress::kKnown);
  EXPECT_FLOAT_EQ(cat->fillAmount, 1);
  EXPECT_EQ(dog->color, ChildProgress::kLearning);
  // A learning word has its ring half filled, a known one the whole ring.
  EXPECT_FLOAT_EQ(dog->fillAmount, 0.5f);
  EXPECT_EQ(ImageAt("Canvas/Words/Area/pig/State"), nullptr);

  EXPECT_EQ(TextAt("Canvas/Missed/Area/Missed1/Word"), "teddy");
  // The two bytes are the multiplication sign in UTF-8. The literal is split because a hex escape
  // takes every hex digit after it: written together, the 4 would become part of \x97.
  EXPECT_EQ(TextAt("Canvas/Missed/Area/Missed1/Count"),
            "\xC3\x97"
            "4");
  EXPECT_EQ(TextAt("Canvas/Missed/Area/Missed2/Word"), "cow");
  EXPECT_EQ(game.Find("Canvas/Missed/Area/Missed3"), nullptr);

  // Day 14 is today and day 1 is thirteen days ago, so the number is 14 less the days gone by.
  // Play from fourteen days ago would be day 0, which has no bar.
  EXPECT_EQ(TextAt("Canvas/Minutes/Area/Day14/Value"), "12");
  EXPECT_EQ(TextAt("Canvas/Minutes/Area/Day1/Value"), "30");
  EXPECT_EQ(game.Find("Canvas/Minutes/Area/Day2/Bar"), nullptr);
  // The longest day reaches the top of the scale, the shorter one its share.
  const auto height = [this](int day) {
    engine::SceneObject* bar = game.Find("Canvas/Minutes/Area/Day" + std::to_string(day) + "/Bar");
    return bar ? bar->GetRectTransform()->sizeDelta.y : 0.0f;
  };
  // Comparing the two heights with each other, 12 to 30 or 0.4, keeps the check free of the
  // panel's size in units.
  EXPECT_NEAR(height(14) / height(1), 12.0 / 30.0, 1e-4);
  // The three learning are dog, teddy and cow: a word that was only ever missed counts as
  // learning, not as unseen.
  EXPECT_NE(TextAt("Canvas/Facts").find("1 of 66 words known, 3 learning"), std::string::npos)
      << TextAt("Canvas/Facts");
}

TEST_F(ChildProgressTest, SeeProgressInTheCornerOpensThePickedChildAndBackReturnsToTheCorner) {
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton", 30));
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(SceneChangeDone());
  // Added once the map is up (with two children the enter button asks who plays).
  AddChild("Ben", {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(game.Tap("Canvas/Hud/SettingsButton"));
  game.Seconds(0.6);
  ASSERT_TRUE(game.Tap("Canvas/SettingsPopup/GrownUpsButton"));
  ASSERT_TRUE(game.AnswerGate());
  // This reference is used across two scene changes below, so the corner has to outlive the scenes
  // it is opened over.
  GrownUpsCorner& corner = GrownUpsCorner::Ensure(game.App().GetWorld());
  ASSERT_TRUE(corner.IsOpen());
  ASSERT_TRUE(game.Tap("GrownUpsCorner/Screen/Children/Child2"));
  ASSERT_EQ(corner.Picked(), otherId);

  ASSERT_TRUE(game.Tap("GrownUpsCorner/Screen/Child/Progress"));
  ASSERT_TRUE(game.WaitForScene("ChildProgress"));
  ASSERT_TRUE(SceneChangeDone());
  EXPECT_FALSE(corner.IsOpen()) << "the corner would cover the page";
  EXPECT_EQ(TextAt("Canvas/Title"), "Ben");
  EXPECT_EQ(TextAt("Canvas/Map/Heading"), "The map: 3 of 12 places done");

  ASSERT_TRUE(game.Tap("Canvas/BackButton"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(SceneChangeDone());
  // Going back must bring the corner up again with the same child picked, not just return to the
  // map under it.
  EXPECT_TRUE(corner.IsOpen());
  EXPECT_EQ(corner.Picked(), otherId);
  // The page only looked: the child playing is still the first.
  EXPECT_EQ(UserDataManager::ProfileId(), "1");
}

TEST(ChildProgressCells, EveryWordOfABookFitsItsAreaInTheLargestCellsThatHoldThem) {
  const auto holds = [](float cell, std::size_t words) {
    // Whole columns times whole rows, both rounded down. Cells of 96 give 10 x 7 = 70 places,
    // enough for 66 words; cells of 98 give 9 x 7 = 63, too few.
    return static_cast<std::size_t>(970 / cell) * static_cast<std::size_t>(730 / cell) >= words;
  };
  // rv1's 48 words, kx1's 66, rv2's 113, and the books between.
  for (std::size_t words = 1; words <= 113; ++words) {
    SCOPED_TRACE(words);
    const float cell = ChildProgress::WordCellSize(words, 970, 730);
    EXPECT_TRUE(holds(cell, words));
    EXPECT_LE(cell, ChildProgress::kLargestCell);
    // Below the upper limit, a cell 2 larger must no longer hold the words, so the size chosen is
    // less than 2 short of the best. At the limit there is nothing larger to try.
    if (cell < ChildProgress::kLargestCell) {
      EXPECT_FALSE(holds(cell + 2, words));
    }
  }
  // A book far longer than any gets the smallest readable cells (the last rows are cut).
  EXPECT_EQ(ChildProgress::WordCellSize(400, 970, 730), ChildProgress::kSmallestCell);
  // No words at all is a valid input and gives the upper limit.
  EXPECT_EQ(ChildProgress::WordCellSize(0, 970, 730), ChildProgress::kLargestCell);
}

// ---------------------------------------------------------------- pictures

// Pictures for a person to look at, written only when WW_MENU_SCENE_SHOTS
// names a folder.
class ChildProgressLook : public ChildProgressTest {
 protected:
  explicit ChildProgressLook(const std::string& book = "kx1")
      : ChildProgressTest(Kx1(true, book)) {}
  // The skip returns before the base SetUp, so an ordinary run does not boot the game for
  // pictures, and the test body is not run either.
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
  // Two weeks of a child who played most days, with the first units' words.
  const std::vector<std::string> words = {
      "cat",    "dog",   "cow",    "pig", "duck",     "fish",  "frog", "apple", "banana",  "grapes",
      "carrot", "bread", "cheese", "egg", "doughnut", "teddy", "ball", "kite",  "balloon", "drum"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Words 0 to 7 are right on three days, 8 to 15 on one day, and the last four only today,
    // which gives a mix of known and learning.
    const int days = i < 8 ? 3 : (i < 16 ? 1 : 0);
    for (int d = days; d >= 1; --d) Answer(words[i], true, d);
    if (i >= 16) Answer(words[i], true, 0);
    // Every third word from index 1 is missed too. The seven words hit, at 1, 4, 7, 10, 13, 16 and
    // 19, get 2, 5, 1, 4, 7, 3 and 6 misses, so no two tie in the list.
    if (i % 3 == 1) Answer(words[i], false, 0, static_cast<int>(i % 7) + 1);
  }
  // Oldest first: index 0 is thirteen days ago and the last, 27 minutes, is today. Days at zero
  // get no play session below.
  const std::vector<double> minutes = {0, 12, 25, 0, 8, 18, 31, 0, 0, 14, 22, 9, 16, 27};
  for (std::size_t i = 0; i < minutes.size(); ++i)
    if (minutes[i] > 0) Play(static_cast<int>(13 - i), minutes[i]);
  Open(UserDataManager::ProfileId());
  ASSERT_FALSE(HasFatalFailure());
  Shot("child_progress_halfway");
}

// rv2's 113 words and eighteen places: the smallest cells and two rows of places.
class ChildProgressLongBookLook : public ChildProgressLook {
 protected:
  ChildProgressLongBookLook() : ChildProgressLook("rv2") {}
};

TEST_F(ChildProgressLongBookLook, AtTheStart) {
  // Eighteen entries to match rv2's places, with only the first one done.
  Record()->completedUnits = std::vector<std::int32_t>(18, 0);
  (*Record()->completedUnits)[0] = 1;
  Open(UserDataManager::ProfileId());
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Page()->Summary().words.size(), 113u);
  Shot("child_progress_rv2");
}

}  // namespace
