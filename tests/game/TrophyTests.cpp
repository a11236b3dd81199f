// The trophy scene as shipped, with the kx1 book (its thresholds set here to
// 15, 30, 50 and 75, so the cases read plainly whatever the book ships): each
// review's best score and badge tiers and every achievement, read from a
// fresh, a halfway and a finished record, from records that lack entries and
// from settings that lack a threshold; and the way in from the map and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "scenes/TrophyCell.h"
#include "scenes/TrophyScene.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;

// The screen flag stays off for the tests that check values and goes on for the picture tests,
// which need something drawn to take a screenshot of.
HarnessOptions Kx1(bool screen, int width = 1920, int height = 1080) {
  HarnessOptions options;
  options.book = "kx1";
  options.screen = screen;
  options.screenWidth = width;
  options.screenHeight = height;
  return options;
}

// Achievement ids run from 0 to 10. Record lists built with this length hold one entry per icon
// and title, so the loops below can index them without a bounds check.
constexpr int kAchievements = 11;

class TrophyTest : public ::testing::Test {
 protected:
  explicit TrophyTest(HarnessOptions options = Kx1(false)) : game(options) {}

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Record(), nullptr);
    auto& settings = GameManager::Instance()->settings;
    settings[std::string(GameManager::REVIEW_SCORE_TIER1)] = SettingValue::Integer(15);
    settings[std::string(GameManager::REVIEW_SCORE_TIER2)] = SettingValue::Integer(30);
    settings[std::string(GameManager::REVIEW_SCORE_TIER3)] = SettingValue::Integer(50);
    settings[std::string(GameManager::REVIEW_SCORE_TIER4)] = SettingValue::Integer(75);
    // Every review a book can have, so each row is shown; kx1's own course
    // has no third review (the rows of a book's course are tested below).
    shippedCourse = GameManager::Instance()->LevelData();
    GameManager::Instance()->SetLevelData(
        Course({"Review 1", "Review 2", "Review 3", "Final review"}));
  }

  // A course with a unit before each of these reviews.
  static std::vector<std::string> Course(const std::vector<std::string>& reviews) {
    std::vector<std::string> lines = {"index,name,text,type,next,cards"};
    for (std::size_t i = 0; i < reviews.size(); ++i) {
      const std::size_t unit = 2 * i;
      const bool last = i + 1 == reviews.size();
      lines.push_back(std::to_string(unit) + ",Unit " + std::to_string(i + 1) + ",U,1," +
                      std::to_string(unit + 2) + ",cat;dog");
      lines.push_back(std::to_string(unit + 1) + "," + reviews[i] + ",R,4," +
                      (last ? std::string("-1") : std::to_string(unit + 3)) + ",cat;dog");
    }
    return lines;
  }

  // Points into the manager's optional, so the pointer holds good only while that record stays in
  // place. Callers ask again each time instead of keeping it. Null means there is no manager or no
  // current user.
  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }
  ::testing::AssertionResult SceneChangeDone() {
    // Waiting for a scene by name and waiting for its transition to end are separate steps, and
    // the tests do both before they look at or tap anything.
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  // Set the record and the settings before calling this. An ASSERT that fails in here leaves only
  // this helper, so callers check HasFatalFailure() straight afterwards.
  void Open() {
    WindowManager::ChangeScene(Scenes::trophy);
    ASSERT_TRUE(game.WaitForScene("Trophy"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Scene(), nullptr);
  }

  TrophyScene* Scene() const {
    engine::SceneObject* o = game.Find("TrophyScene");
    return o ? o->GetComponent<TrophyScene>() : nullptr;
  }
  // Reviews count from 1 here, as in the object names, while arrays such as trophies and lit count
  // from 0.
  TrophyCell* Cell(int review) const {
    engine::SceneObject* o = game.Find("Canvas/Reviews/Review" + std::to_string(review));
    return o ? o->GetComponent<TrophyCell>() : nullptr;
  }
  std::string TextAt(const std::string& path) const {
    engine::SceneObject* o = game.Find(path);
    engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
    // A missing object or text component gives a message with the path instead of an empty string,
    // so the failed comparison shows which lookup went wrong.
    return text ? text->text : "<no text at " + path + ">";
  }
  // Which of a row's four badges are drawn in their own colours.
  std::array<bool, 4> Lit(int review) const {
    // Badge t fills slot t - 1. An image drawn with no material is in its own colours and counts
    // as lit; a badge that is missing, or has no image, reads as unlit.
    std::array<bool, 4> lit{};
    for (int t = 1; t <= 4; ++t) {
      engine::SceneObject* o = game.Find("Canvas/Reviews/Review" + std::to_string(review) +
                                         "/Badge" + std::to_string(t));
      const engine::Image* image = o ? o->GetComponent<engine::Image>() : nullptr;
      lit[static_cast<std::size_t>(t - 1)] =
          image && image->material == engine::ImageMaterial::None;
    }
    return lit;
  }
  static std::string AchievementPath(int i) {
    // Single digits are padded to two places: 3 gives Achievement03 and 10 gives Achievement10.
    return std::string("Canvas/Achievements/Achievement") + (i < 10 ? "0" : "") + std::to_string(i);
  }
  bool TitleShown(int i) const {
    engine::SceneObject* o = game.Find(AchievementPath(i) + "/Title");
    // Asks for the state in the hierarchy, so a title under an inactive parent counts as hidden
    // too.
    return o && o->ActiveInHierarchy();
  }
  // Uses the same material test as the badges. A missing icon reads as not in colour.
  bool IconInColour(int i) const {
    engine::SceneObject* o = game.Find(AchievementPath(i) + "/Icon");
    const engine::Image* image = o ? o->GetComponent<engine::Image>() : nullptr;
    return image && image->material == engine::ImageMaterial::None;
  }

  GameHarness game;
  std::vector<std::string> shippedCourse;
};

// ---------------------------------------------------------------- records

struct RecordCase {
  // Becomes the last part of the generated test's name, so it must be unique among the cases and
  // hold only letters, digits and underscores.
  const char* name;
  // Best score per review, with Review 1 at index 0. The test indexes all four entries, so a case
  // must supply four.
  std::vector<std::int32_t> trophies;
  // One entry per achievement id, where 1 means earned. It needs kAchievements entries, since the
  // test indexes by id.
  std::vector<std::int32_t> achievements;
  // Per review, its tiers lit.
  std::array<std::array<bool, 4>, 4> lit;
};

// WithParamInterface adds the parameter to a fixture that already derives from ::testing::Test.
class TrophyRecords : public TrophyTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(TrophyRecords, ScoresBadgesAndAchievementsFollowTheRecord) {
  const RecordCase& c = GetParam();
  Record()->trophies = c.trophies;
  Record()->achievements = c.achievements;
  Open();
  // Stops the test if Open failed, since its ASSERTs end only Open itself and the lookups below
  // would then use a scene that is not there.
  ASSERT_FALSE(HasFatalFailure());
  // The fourth row has a title of its own, so the titles are listed rather than built from the
  // number.
  const char* names[] = {"Review 1", "Review 2", "Review 3", "Final review"};
  for (int review = 1; review <= 4; ++review) {
    SCOPED_TRACE(names[review - 1]);
    const std::string row = "Canvas/Reviews/Review" + std::to_string(review);
    EXPECT_EQ(TextAt(row + "/Stage"), names[review - 1]);
    EXPECT_EQ(TextAt(row + "/Score/Number"),
              std::to_string(c.trophies[static_cast<std::size_t>(review - 1)]));
    EXPECT_EQ(Lit(review), c.lit[static_cast<std::size_t>(review - 1)]);
    // Compares the cell's own answer with the material drawn on the badge, so the two cannot drift
    // apart unnoticed.
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(Cell(review)->TierLit(t), Lit(review)[t - 1]);
    // Each badge shows its own review's and tier's picture.
    for (int t = 1; t <= 4; ++t) {
      const engine::Image* badge =
          game.Find(row + "/Badge" + std::to_string(t))->GetComponent<engine::Image>();
      // Must be an ASSERT, because the next line dereferences the sprite.
      ASSERT_NE(badge->sprite, nullptr);
      EXPECT_EQ(badge->sprite->Name(), "badge_" + std::to_string(review) + "_" + std::to_string(t));
    }
  }
  for (int i = 0; i < kAchievements; ++i) {
    SCOPED_TRACE("achievement " + std::to_string(i));
    const bool earned = c.achievements[static_cast<std::size_t>(i)] == 1;
    EXPECT_EQ(TitleShown(i), earned);
    EXPECT_EQ(IconInColour(i), earned);
  }
  // A complete record, whatever its values, must not make the scene log an error.
  EXPECT_TRUE(game.LogLines(engine::LogLevel::Error).empty());
}

constexpr std::array<bool, 4> kNone{false, false, false, false};
constexpr std::array<bool, 4> kAll{true, true, true, true};

// A score equal to a threshold lights that tier. With 15, 30, 50 and 75, a score of 50 lights
// tiers 1 to 3 and leaves 4 dark, while 29 lights tier 1 alone.
INSTANTIATE_TEST_SUITE_P(
    Records, TrophyRecords,
    ::testing::Values(RecordCase{"Fresh",
                                 {0, 0, 0, 0},
                                 std::vector<std::int32_t>(kAchievements, 0),
                                 {kNone, kNone, kNone, kNone}},
                      // 50 and 15 sit exactly on tiers 3 and 1; 29 is one short of tier 2.
                      RecordCase{"Halfway",
                                 {29, 50, 15, 0},
                                 {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
                                 {{{true, false, false, false},
                                   {true, true, true, false},
                                   {true, false, false, false},
                                   kNone}}},
                      // 75 sits exactly on tier 4.
                      RecordCase{"Finished",
                                 {75, 90, 120, 100},
                                 std::vector<std::int32_t>(kAchievements, 1),
                                 {kAll, kAll, kAll, kAll}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record with fewer entries than the scene shows reads the missing ones as
// not earned (a review not played, an achievement not won) and says so.
TEST_F(TrophyTest, MissingEntriesOfTheRecordReadAsNotEarned) {
  // Two scores for four reviews: 80 passes all four thresholds, and 40 passes 15 and 30 but not
  // 50. Reviews 3 and 4 have no entry.
  Record()->trophies = std::vector<std::int32_t>{80, 40};
  Record()->achievements = std::vector<std::int32_t>{1, 0, 1};
  Open();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Lit(1), kAll);
  EXPECT_EQ(Lit(2), (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(Lit(3), kNone);
  EXPECT_EQ(Lit(4), kNone);
  EXPECT_EQ(TextAt("Canvas/Reviews/Review4/Score/Number"), "0");
  EXPECT_TRUE(TitleShown(0));
  EXPECT_FALSE(TitleShown(1));
  EXPECT_TRUE(TitleShown(2));
  for (int i = 3; i < kAchievements; ++i) {
    EXPECT_FALSE(TitleShown(i)) << i;
    EXPECT_FALSE(IconInColour(i)) << i;
  }
  EXPECT_TRUE(game.LogContains("the missing ones count as 0"));
  EXPECT_TRUE(game.LogContains("the missing ones count as not earned"));

  // No lists at all: nothing earned.
  Record()->trophies.reset();
  // An absent list is a different case from the short lists above, because there is no vector at
  // all to take a size from.
  Record()->achievements.reset();
  // Going back to the map first makes the next Open enter the trophy scene anew, with the changed
  // record.
  WindowManager::ChangeScene(Scenes::levelselection);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(SceneChangeDone());
  Open();
  ASSERT_FALSE(HasFatalFailure());
  for (int review = 1; review <= 4; ++review) EXPECT_EQ(Lit(review), kNone) << review;
  for (int i = 0; i < kAchievements; ++i) EXPECT_FALSE(TitleShown(i)) << i;
}

// A threshold the settings lack (or hold as text) lights no tier; the other
// tiers are still tested on their own.
TEST_F(TrophyTest, AMissingThresholdLightsNoTier) {
  // Two ways for a threshold to be unusable: tier 3 has no entry, and tier 1 holds text where an
  // integer is expected.
  GameManager::Instance()->settings.erase(std::string(GameManager::REVIEW_SCORE_TIER3));
  GameManager::Instance()->settings[std::string(GameManager::REVIEW_SCORE_TIER1)] =
      SettingValue::Text("fifteen");
  Record()->trophies = std::vector<std::int32_t>{100, 100, 40, 0};
  Open();
  ASSERT_FALSE(HasFatalFailure());
  // 100 passes 30 and 75, so tiers 2 and 4 light even though 1 and 3 stay dark. A tier does not
  // depend on the ones below it.
  EXPECT_EQ(Lit(1), (std::array<bool, 4>{false, true, false, true}));
  EXPECT_EQ(Lit(3), (std::array<bool, 4>{false, true, false, false}));
  // The keys are matched letter for letter as the game logs them.
  EXPECT_TRUE(game.LogContains("no integer setting 'review_score_tire3'"));
  EXPECT_TRUE(game.LogContains("no integer setting 'review_score_tire1'"));
}

// The shipped scene gives every row four badge pictures and four badge
// images, the pictures of its own review, and one icon and title per achievement.
TEST_F(TrophyTest, TheShippedRowsHaveFourBadgesEach) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  // The size checks here are ASSERTs because the loops index these lists right after.
  ASSERT_EQ(Scene()->trophyCells.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const TrophyCell* cell = Scene()->trophyCells[i].Get();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->trophies.size(), 4u);
    ASSERT_EQ(cell->trophyImages.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      ASSERT_NE(cell->trophies[k], nullptr);
      // Indexes count from 0 and picture names from 1, so row 0, badge 3 must show badge_1_4.
      EXPECT_EQ(cell->trophies[k]->Name(),
                "badge_" + std::to_string(i + 1) + "_" + std::to_string(k + 1));
      const engine::Image* image = cell->trophyImages[k].Get();
      ASSERT_NE(image, nullptr);
      // The image must sit directly under its own cell. This catches a row wired to another row's
      // badge even when the pictures are right.
      EXPECT_EQ(image->Owner().Parent(), &cell->Owner());
    }
  }
  EXPECT_EQ(Scene()->achievementIcons.size(), static_cast<std::size_t>(kAchievements));
  EXPECT_EQ(Scene()->achievementTitles.size(), static_cast<std::size_t>(kAchievements));
  for (int i = 0; i < kAchievements; ++i) {
    const engine::Image* icon = Scene()->achievementIcons[static_cast<std::size_t>(i)].Get();
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->sprite, nullptr);
    // Achievement pictures count from 0, unlike the badge pictures, which count from 1.
    EXPECT_EQ(icon->sprite->Name(), "achievement_" + std::to_string(i));
  }
}

// The rows are the reviews of the book's course, closed up from the top in
// the order of the scene's rows; a row of a review the book lacks is hidden.
TEST_F(TrophyTest, TheRowsAreTheReviewsOfTheBooksCourse) {
  struct Case {
    const char* what;
    std::vector<std::string> reviews;  // none: kx1's own course
    std::vector<int> rows;             // the rows shown, from the top
  };
  const std::vector<Case> cases = {
      {"kx1 as it ships", {}, {1, 2, 4}},
      {"all four", {"Review 1", "Review 2", "Review 3", "Final review"}, {1, 2, 3, 4}},
      {"a first review and the final one", {"Review 1", "FINAL Review"}, {1, 4}},
      {"the final review only", {"Final review"}, {4}},
  };
  const std::vector<std::string> titles = {"Review 1", "Review 2", "Review 3", "Final review"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameManager::Instance()->SetLevelData(c.reviews.empty() ? shippedCourse : Course(c.reviews));
    Record()->trophies = std::vector<std::int32_t>{10, 20, 30, 40};
    Open();
    ASSERT_FALSE(HasFatalFailure());
    const float top = 360, step = 240;
    for (int review = 1; review <= 4; ++review) {
      SCOPED_TRACE(review);
      const std::string path = "Canvas/Reviews/Review" + std::to_string(review);
      const auto at = std::find(c.rows.begin(), c.rows.end(), review);
      engine::SceneObject* row = game.Find(path);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->ActiveInHierarchy(), at != c.rows.end());
      if (at == c.rows.end()) continue;
      EXPECT_EQ(TextAt(path + "/Stage"), titles[static_cast<std::size_t>(review - 1)]);
      EXPECT_EQ(TextAt(path + "/Score/Number"), std::to_string(review * 10));
      EXPECT_FLOAT_EQ(row->GetRectTransform()->AnchoredPosition().y,
                      top - step * static_cast<float>(at - c.rows.begin()));
    }
    WindowManager::ChangeScene(Scenes::levelselection);
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
  }
}

// ---------------------------------------------------------------- ways in and out

TEST_F(TrophyTest, TheMapsTrophyButtonOpensTheSceneAndBackReturns) {
  WindowManager::ChangeScene(Scenes::levelselection);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(SceneChangeDone());
  ASSERT_TRUE(game.Tap("Canvas/Hud/TrophyButton"));
  ASSERT_TRUE(game.WaitForScene("Trophy"));
  ASSERT_TRUE(SceneChangeDone());
  const engine::AudioSource* music =
      engine::Camera::Main(game.App().GetWorld())->Owner().GetComponent<engine::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  ASSERT_TRUE(game.Tap("Canvas/BackButton"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  ASSERT_TRUE(SceneChangeDone());

  // The device's back key leaves the game from here, as from the map, through the gate.
  ASSERT_TRUE(game.Tap("Canvas/Hud/TrophyButton"));
  ASSERT_TRUE(game.WaitForScene("Trophy"));
  ASSERT_TRUE(SceneChangeDone());
  EXPECT_FALSE(game.App().QuitRequested());
  game.TapKey(engine::Key::Escape);
  EXPECT_FALSE(game.App().QuitRequested());
  ASSERT_TRUE(game.AnswerGate());
  EXPECT_TRUE(game.App().QuitRequested());
}

// In the untimed pace the two achievements of a stage's clock cannot be
// earned: their place says so, and one earned before keeps its own title.
TEST_F(TrophyTest, UntimedTheClocksAchievementsSayTheyAreForTimedGames) {
  const std::string title = "Canvas/Achievements/Achievement0";
  for (const Pace pace : {Pace::Untimed, Pace::Adaptive, Pace::Book}) {
    SCOPED_TRACE(PaceName(pace));
    GameRuntime::State().pace = pace;
    Record()->achievements = std::vector<std::int32_t>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    Open();
    ASSERT_FALSE(HasFatalFailure());
    const bool untimed = pace == Pace::Untimed;
    // "All by myself", not earned.
    EXPECT_EQ(game.Find(title + "2/Title")->ActiveInHierarchy(), untimed);
    EXPECT_EQ(TextAt(title + "2/Title"), untimed ? TrophyScene::kTimedGamesOnly : "All by myself");
    // "Quick as a rocket", earned at another pace.
    EXPECT_TRUE(game.Find(title + "3/Title")->ActiveInHierarchy());
    EXPECT_EQ(TextAt(title + "3/Title"), "Quick as a rocket");
    // "No mistakes" can be earned at every pace: hidden until it is.
    EXPECT_FALSE(game.Find(title + "1/Title")->ActiveInHierarchy());
    WindowManager::ChangeScene(Scenes::levelselection);
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
  }
}

// ---------------------------------------------------------------- pictures

// Pictures for a person to look at, written only when WW_MENU_SCENE_SHOTS
// names a folder.
class TrophyLook : public TrophyTest {
 protected:
  TrophyLook() : TrophyTest(Kx1(true)) {}
  // Changes the width alone; the height stays at 1080.
  explicit TrophyLook(int width) : TrophyTest(Kx1(true, width, 1080)) {}

  void SetUp() override {
    const char* folder = std::getenv("WW_MENU_SCENE_SHOTS");
    if (!folder) GTEST_SKIP() << "set WW_MENU_SCENE_SHOTS to a folder for the pictures";
    folder_ = folder;
    std::filesystem::create_directories(folder_);
    TrophyTest::SetUp();
    // The pictures show kx1 as it ships, with its own reviews.
    GameManager::Instance()->SetLevelData(shippedCourse);
  }
  void Shot(const std::string& name) {
    game.Frames(1);
    ASSERT_TRUE(game.Screenshot((folder_ / (name + ".png")).string()));
  }
  std::filesystem::path folder_;
};

// 1440 by 1080 is a 4:3 screen, against 16:9 for the default 1920 by 1080.
class TrophyNarrowLook : public TrophyLook {
 protected:
  TrophyNarrowLook() : TrophyLook(1440) {}
};

TEST_F(TrophyLook, StartHalfwayAndEnd) {
  struct Place {
    const char* name;
    std::vector<std::int32_t> trophies;
    std::vector<std::int32_t> achievements;
  };
  const std::vector<Place> places = {
      {"start", {0, 0, 0, 0}, std::vector<std::int32_t>(kAchievements, 0)},
      {"halfway", {29, 50, 0, 0}, {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"end", {75, 90, 120, 100}, std::vector<std::int32_t>(kAchievements, 1)},
  };
  for (const Place& p : places) {
    Record()->trophies = p.trophies;
    Record()->achievements = p.achievements;
    Open();
    ASSERT_FALSE(HasFatalFailure());
    Shot(std::string("trophy_") + p.name);
    // Leaves for the map between pictures, so the next Open enters the scene again with the next
    // record.
    WindowManager::ChangeScene(Scenes::levelselection);
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
  }
}

TEST_F(TrophyLook, HalfwayUntimed) {
  GameRuntime::State().pace = Pace::Untimed;
  Record()->trophies = std::vector<std::int32_t>{29, 50, 0, 0};
  Record()->achievements = std::vector<std::int32_t>{1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  Open();
  ASSERT_FALSE(HasFatalFailure());
  Shot("trophy_halfway_untimed");
}

// Uses the same record as the halfway picture above, so the two pictures differ only in screen
// width.
TEST_F(TrophyNarrowLook, HalfwayAtFourByThree) {
  Record()->trophies = std::vector<std::int32_t>{29, 50, 0, 0};
  Record()->achievements = std::vector<std::int32_t>{1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  Open();
  ASSERT_FALSE(HasFatalFailure());
  Shot("trophy_halfway_1440");
}

}  // namespace
