// The end popups as the game builds them: the three templates from the built
// bundles, instanced in a headless game scene with the fixture book's bundles
// open, filled the way the game controllers fill them, and checked by what the
// child sees and what the controller hears.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/SettingValue.h"
#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/events/Notification.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/AchievementImage.h"
#include "game/GameEndPopup.h"
#include "game/ReviewEndPopup.h"
#include "game/Score.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using SpritePtr = std::shared_ptr<const engine::Sprite>;

// The name goes to both the texture and the sprite. Tests tell pictures apart by comparing the
// shared pointers, not the names, so keep the returned pointer when a later check needs it.
SpritePtr MakeSprite(const std::string& name) {
  return engine::Sprite::FromTexture(engine::Texture::Solid(4, 4, 0xffffffffu, name), name);
}

// What the game controller hears from a popup, in order: name and "name" data.
class Controller : public engine::Behaviour {
  ENGINE_COMPONENT(Controller)

 public:
  // Must run before the popup posts anything. An entry is the notification's name, followed by a
  // colon and its "name" value when it carries data: "OnBackToMap:won" with data, plain
  // "OnNextGame" without. Notifications other than these three are not recorded.
  void Listen() {
    for (const char* name : {"OnBackToMap", "OnNextGame", "OnReplayGame"})
      Observe(name, [this](const engine::Notification& n) {
        heard.push_back(n.name + (n.data ? ":" + n.Get("name") : ""));
      });
  }
  std::vector<std::string> heard;
};

class EndPopupTest : public ::testing::Test {
 protected:
  // The options are built in a lambda because the harness needs them while the members are being
  // initialised, before the constructor body runs. The body then sets up a camera that also
  // carries the audio manager, and a controller that is already listening.
  explicit EndPopupTest(bool screen = false)
      : game([screen] {
          game::test::HarnessOptions o;
          o.screen = screen;
          return o;
        }()) {
    engine::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    audio = &camera.AddComponent<AudioManager>();
    controller = &scene.CreateObject("Controller").AddComponent<Controller>();
    controller->Listen();
    AssetLoadingManager* assets = AssetLoadingManager::Instance();
    // The callback writes to this local, so the constructor waits for it below before the variable
    // goes out of scope.
    bool ready = false;
    assets->InitManager(*assets, "fixture", "hd", [&ready] { ready = true; });
    // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(game.WaitUntil([&ready] { return ready; }, "the fixture book's bundles"));
  }

  // The popup of the named template, instanced as the scene's "Popup" root.
  template <class P>
  P* Instance(const std::string& templateName) {
    // Loads the template, waits for the callback, hands the new object tree to the scene and then
    // looks for the component in it. The result is null when either the template or the component
    // is missing, and a failure has been recorded by then.
    AssetLoadingManager* assets = AssetLoadingManager::Instance();
    std::shared_ptr<const engine::Template> made;
    bool landed = false;
    assets->LoadPrefabVariantAsset(*assets, templateName, [&](auto t) {
      made = t;
      landed = true;
    });
    EXPECT_TRUE(game.WaitUntil([&landed] { return landed; }, "the template " + templateName));
    // Reached when the wait ran out or the load ended without a template. Returning null lets the
    // caller's ASSERT stop the test before it touches a popup.
    if (!made) {
      ADD_FAILURE() << "no template " << templateName;
      return nullptr;
    }
    // Each call overwrites root, so Part, Path and Row speak of the newest popup only.
    root = &scene.Adopt(made->Instantiate());
    // One frame passes before the popup is filled, so callers work on an object the scene has
    // already run.
    game.Frames(1);
    P* popup = root->GetComponentInChildren<P>(true);
    EXPECT_NE(popup, nullptr) << templateName;
    return popup;
  }

  // Returns a reference and so has no way to answer "not found"; it throws, and gtest reports the
  // exception as a failure of the running test. Instance must have set root first.
  engine::SceneObject& Part(const std::string& relative) const {
    engine::SceneObject* found = root->Find("Popup/" + relative);
    if (!found) throw std::runtime_error("no popup part " + relative);
    return *found;
  }
  // For Tap, which is given the path from the root's own name down. Part starts below the root and
  // so leaves that name out.
  std::string Path(const std::string& relative) const {
    return root->Name() + "/Popup/" + relative;
  }
  // The clip of the sound started last, none when nothing plays.
  std::shared_ptr<const engine::AudioClip> LastSound() const {
    return audio->sounds.empty() ? nullptr : audio->sounds.back()->clip;
  }
  int SoundsPlayed() const { return static_cast<int>(audio->sounds.size()); }
  // The flag lives in the window manager, not in the popup, and a taken button switches it off.
  // Tests therefore set it themselves before each tap whose outcome depends on it.
  void PopupFlag(bool on) { WindowManager::Instance()->gamePopupInteractionEnabled = on; }
  // The popup's achievement row, shown copies only (the hidden item stays out).
  std::vector<engine::SceneObject*> Row() const {
    // Judged by each copy's own flag, not by its parents', so copies under a hidden container
    // would still be listed. That is why tests check the container and the row separately.
    std::vector<engine::SceneObject*> shown;
    for (const auto& child : Part("Achievements").Children())
      if (child->ActiveSelf()) shown.push_back(child.get());
    return shown;
  }

  // Has to stay declared before scene: members are initialised in declaration order, and the scene
  // is created through the harness. Destruction runs in reverse, so the harness outlives the
  // members below.
  game::test::GameHarness game;
  engine::Scene& scene = game.CreateScene("Game");
  AudioManager* audio = nullptr;
  Controller* controller = nullptr;
  // Borrowed from the scene, and null until Instance has run.
  engine::SceneObject* root = nullptr;
};

// ---------------------------------------------------------------- unit games

class GameEndPopupTest : public EndPopupTest {
 protected:
  // UpdateDisplay sets the texts and pictures and starts the sound before it returns, so tests
  // check them straight away without running a frame. Null means Instance failed and nothing was
  // filled.
  GameEndPopup* Open(const std::string& templateName, int score, int target,
                     std::vector<SpritePtr> achievements = {}, bool stageClear = false) {
    popup = Instance<GameEndPopup>(templateName);
    if (!popup) return nullptr;
    popup->UpdateDisplay(score, target, achievements, stageClear);
    return popup;
  }
  // Finds the level by asking which of the four level sprites the meter is showing, by pointer.
  // Gives 1 to 4, or 0 when the meter shows no sprite or some other one. Without the test for
  // null, an empty meter would match a level sprite that is not set and pass for that level.
  int MeterLevel() const {
    Score* meter = popup->scorePrefab.Get();
    const SpritePtr shown = meter->baseRenderer->sprite;
    const SpritePtr levels[] = {meter->level1, meter->level2, meter->level3, meter->level4};
    for (int i = 0; i < 4; ++i)
      if (shown && shown == levels[i]) return i + 1;
    return 0;
  }

  // Replaced by Open, and no longer usable once root has been destroyed.
  GameEndPopup* popup = nullptr;
};

// The target itself counts as a win. The meter does not follow the ratio closely: 20 of 20 shows
// level 4, while 19 of 20 already drops to level 1.
TEST_F(GameEndPopupTest, TheTargetReachedIsAWinAndOnePointLessALoss) {
  ASSERT_TRUE(Open("GameEndPopup", 20, 20));
  EXPECT_EQ(popup->congratsTxt->text, "Great job!");
  EXPECT_EQ(MeterLevel(), 4);
  // The two texts are joined so the check holds whichever of them carries the slash.
  EXPECT_EQ(popup->scorePrefab->currentScoreTxt->text + popup->scorePrefab->targetScoreTxt->text,
            "20/20");
  EXPECT_TRUE(popup->nextButton->Owner().ActiveSelf());
  EXPECT_EQ(popup->charRenderer->sprite, popup->happy);
  // Two null sprites would also compare equal above, so the picture has to be shown to exist.
  ASSERT_TRUE(popup->happy);
  EXPECT_EQ(popup->happy->Name(), "EndRobotHappy");
  EXPECT_EQ(LastSound(), popup->win);

  // Objects go at the end of a frame, so one frame runs before the second popup is made.
  root->Destroy();
  game.Frames(1);
  ASSERT_TRUE(Open("GameEndPopup", 19, 20));
  EXPECT_EQ(popup->congratsTxt->text, "Try again!");
  EXPECT_EQ(MeterLevel(), 1);
  EXPECT_FALSE(popup->nextButton->Owner().ActiveSelf());
  EXPECT_EQ(popup->charRenderer->sprite, popup->sad);
  ASSERT_TRUE(popup->sad);
  EXPECT_EQ(popup->sad->Name(), "EndRobotSad");
  EXPECT_EQ(LastSound(), popup->loose);
}

// The clip is given by name because the parameters are built when the tests are registered, before
// there is a popup whose clip fields could be read.
struct StageCase {
  const char* name;
  const char* templateName;
  int score;
  bool stageClear;
  const char* sound;  // the clip field that plays
  bool titleShown;
};

// gtest finds this overload by argument lookup and uses it in failure messages; without it the
// struct would be printed as raw bytes.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class StageSounds : public GameEndPopupTest, public ::testing::WithParamInterface<StageCase> {};

// The target is 10 in each case. With stageClear on, 12 points play the clear clip and keep the
// title, while 3 points play the loose clip and hide it. With stageClear off, a win plays the win
// clip instead.
TEST_P(StageSounds, TheStagePicksTheSoundAndALossAtStageThreeHidesTheTitle) {
  const StageCase& c = GetParam();
  ASSERT_TRUE(Open(c.templateName, c.score, 10, {}, c.stageClear));
  const std::string sound = c.sound;
  // A name other than "win" or "clear" selects the loose clip.
  const auto expected = sound == "win"     ? popup->win
                        : sound == "clear" ? popup->clear
                                           : popup->loose;
  // LastSound gives null when nothing plays, so a null clip here would match silence.
  ASSERT_TRUE(expected) << sound;
  EXPECT_EQ(LastSound(), expected);
  EXPECT_EQ(SoundsPlayed(), 1);
  // For templates without a title the case's titleShown value is not looked at; the else branch
  // only checks that such a template was meant to have none.
  if (engine::SceneObject* title = popup->stageCompleteTitleGo.Get())
    EXPECT_EQ(title->ActiveSelf(), c.titleShown);
  else
    EXPECT_STREQ(c.templateName, "GameEndPopup");  // only stage 3 has the title
}

// The case names become part of the test names, where gtest takes only letters, digits and
// underscores and wants each one unique.
INSTANTIATE_TEST_SUITE_P(
    Stages, StageSounds,
    ::testing::Values(StageCase{"stage_1_or_2_win", "GameEndPopup", 10, false, "win", true},
                      StageCase{"stage_1_or_2_loss", "GameEndPopup", 9, false, "loose", true},
                      StageCase{"stage_3_win", "StageClearPopup", 12, true, "clear", true},
                      StageCase{"stage_3_loss", "StageClearPopup", 3, true, "loose", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameEndPopupTest, TheStageClearPopupSaysSoOnItsBanner) {
  ASSERT_TRUE(Open("StageClearPopup", 10, 10, {}, true));
  engine::SceneObject* title = popup->stageCompleteTitleGo.Get();
  ASSERT_NE(title, nullptr);
  // Stricter than the ActiveSelf check in StageSounds: the title's parents have to be active as
  // well.
  EXPECT_TRUE(title->ActiveInHierarchy());
  engine::Text* words = title->GetComponentInChildren<engine::Text>();
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->text, "STAGE COMPLETE!");
}

// Covers both ends: with no achievements the whole container is hidden, and with three there is
// one copy per picture in the order given.
TEST_F(GameEndPopupTest, TheAchievementRowShowsEachPictureInOrderOrHides) {
  ASSERT_TRUE(Open("GameEndPopup", 10, 10));
  EXPECT_FALSE(Part("Achievements").ActiveSelf());
  EXPECT_TRUE(Row().empty());

  root->Destroy();
  game.Frames(1);
  const std::vector<SpritePtr> earned = {MakeSprite("a"), MakeSprite("b"), MakeSprite("c")};
  ASSERT_TRUE(Open("GameEndPopup", 10, 10, earned));
  EXPECT_TRUE(Part("Achievements").ActiveSelf());
  const auto row = Row();
  // Has to stop the test on a mismatch, since the loop uses the row's index to read from earned.
  ASSERT_EQ(row.size(), earned.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    AchievementImage* view = row[i]->GetComponentInChildren<AchievementImage>();
    ASSERT_NE(view, nullptr) << i;
    ASSERT_TRUE(view->innerImage);
    EXPECT_EQ(view->innerImage->sprite, earned[i]) << i;
    // Each copy shows its own picture, not the item template's image.
    EXPECT_TRUE(view->innerImage->Owner().IsDescendantOf(*row[i])) << i;
  }
  // The item is only the pattern for the copies. It must stay hidden and without a picture after a
  // fill, which shows that the pictures went into the copies.
  EXPECT_FALSE(popup->achievementItem->ActiveSelf());
  EXPECT_EQ(
      popup->achievementItem->GetComponentInChildren<AchievementImage>(true)->innerImage->sprite,
      nullptr);
}

// Two pictures, then a null and one picture, then none. The null gets no copy but does get a log
// line, so the second row holds one copy and not three or four.
TEST_F(GameEndPopupTest, ASecondFillReplacesTheRowAndAMissingPictureIsLeftOut) {
  ASSERT_TRUE(Open("GameEndPopup", 10, 10, {MakeSprite("a"), MakeSprite("b")}));
  const SpritePtr only = MakeSprite("c");
  popup->UpdateDisplay(10, 10, {nullptr, only}, false);
  game.Frames(1);  // the old copies go at the end of the frame
  const auto row = Row();
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0]->GetComponentInChildren<AchievementImage>()->innerImage->sprite, only);
  EXPECT_TRUE(game.LogContains("without a picture"));

  // An empty fill also has to hide the container that the earlier fills had shown.
  popup->UpdateDisplay(10, 10, {}, false);
  game.Frames(1);
  EXPECT_TRUE(Row().empty());
  EXPECT_FALSE(Part("Achievements").ActiveSelf());
}

// The scale is 0.1 as soon as the fill returns, has grown after a quarter of a second, and is
// exactly full size after 0.75 seconds in total. Tests that tap wait a whole second first, so the
// popup has finished growing by then.
TEST_F(GameEndPopupTest, TheOpeningGrowsThePopupFromATenthToItsSize) {
  ASSERT_TRUE(Open("GameEndPopup", 10, 10));
  EXPECT_FLOAT_EQ(popup->Owner().GetTransform().LocalScale().x, 0.1f);
  game.Seconds(0.25);
  const float halfway = popup->Owner().GetTransform().LocalScale().x;
  EXPECT_GT(halfway, 0.1f);
  game.Seconds(0.5);
  EXPECT_FLOAT_EQ(popup->Owner().GetTransform().LocalScale().x, 1.0f);
  EXPECT_FLOAT_EQ(popup->Owner().GetTransform().LocalScale().y, 1.0f);
}

// The heard text takes the form Controller records, with the colon and value where the
// notification has data.
struct ButtonCase {
  const char* name;
  int score;        // of 10
  const char* tap;  // the popup part tapped
  const char* heard;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class PopupButtons : public GameEndPopupTest, public ::testing::WithParamInterface<ButtonCase> {};

// Tapped as the child taps: the template's buttons reach the popup's operations.
TEST_P(PopupButtons, EachButtonPostsItsNotificationOnceWhileThePopupTakesTaps) {
  const ButtonCase& c = GetParam();
  ASSERT_TRUE(Open("GameEndPopup", c.score, 10));
  game.Seconds(1);  // opened

  // With the flag off the tap must still land on the button, which the ASSERT proves, yet nothing
  // may be posted.
  PopupFlag(false);
  ASSERT_TRUE(game.Tap(Path(c.tap)));
  EXPECT_TRUE(controller->heard.empty());

  PopupFlag(true);
  ASSERT_TRUE(game.Tap(Path(c.tap)));
  // The first accepted tap switches the flag off, so this one lands and is ignored. Comparing the
  // whole vector proves there was exactly one post.
  ASSERT_TRUE(game.Tap(Path(c.tap)));  // a double tap before the scene changes
  EXPECT_EQ(controller->heard, std::vector<std::string>{c.heard});
  EXPECT_FALSE(WindowManager::Instance()->gamePopupInteractionEnabled);
}

// Map appears twice because its data depends on the result: 10 of 10 sends "won", 4 of 10 sends
// "loose". Next is tapped only after a win, since a loss hides that button.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PopupButtons,
    ::testing::Values(ButtonCase{"map_after_a_win", 10, "Buttons/Map", "OnBackToMap:won"},
                      ButtonCase{"map_after_a_loss", 4, "Buttons/Map", "OnBackToMap:loose"},
                      ButtonCase{"replay", 4, "Buttons/Replay", "OnReplayGame"},
                      ButtonCase{"next", 10, "Buttons/Next", "OnNextGame"}),
    [](const auto& info) { return std::string(info.param.name); });

// The buttons share one flag. Next takes it, so the taps on Map and Replay reach their buttons but
// post nothing.
TEST_F(GameEndPopupTest, OneButtonTakenLeavesTheOthersQuiet) {
  ASSERT_TRUE(Open("GameEndPopup", 10, 10));
  game.Seconds(1);
  PopupFlag(true);
  ASSERT_TRUE(game.Tap(Path("Buttons/Next")));
  ASSERT_TRUE(game.Tap(Path("Buttons/Map")));
  ASSERT_TRUE(game.Tap(Path("Buttons/Replay")));
  EXPECT_EQ(controller->heard, std::vector<std::string>{"OnNextGame"});
}

// Unlike the buttons, the robot leaves the flag on, so a second tap giggles again and the final
// check still finds the flag set.
TEST_F(GameEndPopupTest, TheRobotGigglesAtEveryTapOnlyWhileThePopupTakesTaps) {
  ASSERT_TRUE(Open("GameEndPopup", 10, 10));
  game.Seconds(1);
  ASSERT_TRUE(popup->giggle);
  // Counts only the giggle clip, because the list also holds the sound the popup started when it
  // was filled.
  const auto giggles = [this] {
    int n = 0;
    for (const auto& s : audio->sounds) n += s->clip == popup->giggle;
    return n;
  };
  PopupFlag(false);
  ASSERT_TRUE(game.Tap(Path("Robot")));
  EXPECT_EQ(giggles(), 0);
  PopupFlag(true);
  ASSERT_TRUE(game.Tap(Path("Robot")));
  EXPECT_EQ(giggles(), 1);
  ASSERT_TRUE(game.Tap(Path("Robot")));
  EXPECT_EQ(giggles(), 2);
  EXPECT_EQ(LastSound(), popup->giggle);
  // A second fill of the popup does not make a tap giggle twice.
  popup->UpdateDisplay(10, 10, {}, false);
  // Taken after the refill, which starts a sound of its own that would otherwise be counted with
  // the tap.
  const int before = SoundsPlayed();
  popup->OnPopupTap();
  EXPECT_EQ(SoundsPlayed(), before + 1);
  EXPECT_TRUE(WindowManager::Instance()->gamePopupInteractionEnabled);
}

// ---------------------------------------------------------------- review

class ReviewEndPopupTest : public EndPopupTest {
 protected:
  // The base constructor runs first, so the harness is up before the managers are changed. Review
  // tests start from thresholds 10, 20, 30 and 40 and four trophies at zero.
  explicit ReviewEndPopupTest(bool screen = false) : EndPopupTest(screen) {
    Thresholds({{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    UserDataManager::Instance()->currentUser->trophies = std::vector<std::int32_t>{0, 0, 0, 0};
  }
  // The settings' thresholds; a tier left out has none.
  void Thresholds(const std::vector<std::pair<int, int>>& tiers) {
    // All four keys are erased before the given ones are set, so nothing is left from an earlier
    // call. Tiers count from 1 and must lie within 1 to 4, because tier - 1 indexes the key array:
    // {2, 20} writes 20 under the second key. An empty list leaves no thresholds.
    auto& settings = GameManager::Instance()->settings;
    for (auto key : {GameManager::REVIEW_SCORE_TIER1, GameManager::REVIEW_SCORE_TIER2,
                     GameManager::REVIEW_SCORE_TIER3, GameManager::REVIEW_SCORE_TIER4})
      settings.erase(std::string(key));
    const std::string_view keys[] = {
        GameManager::REVIEW_SCORE_TIER1, GameManager::REVIEW_SCORE_TIER2,
        GameManager::REVIEW_SCORE_TIER3, GameManager::REVIEW_SCORE_TIER4};
    for (auto [tier, score] : tiers)
      settings[std::string(keys[tier - 1])] = SettingValue::Integer(score);
  }
  // A reference into the live user data, so assigning to it changes what the popup reads. The list
  // must exist: after a reset, ask has_value on the user instead.
  std::vector<std::int32_t>& Trophies() {
    return *UserDataManager::Instance()->currentUser->trophies;
  }
  ReviewEndPopup* Open(int score, const std::string& name,
                       std::vector<SpritePtr> achievements = {}) {
    popup = Instance<ReviewEndPopup>("ReviewEndPopup");
    if (!popup) return nullptr;
    popup->UpdateReviewDisplay(score, name, achievements);
    return popup;
  }
  // The badge's picture once its load is over; "" for a hidden badge.
  std::string Badge() {
    // Each call moves the game on by half a second to let the load land. A badge that is visible
    // but has no sprite gives "(none)", which keeps it apart from a hidden one.
    game.Seconds(0.5);
    if (!popup->badge->Owner().ActiveSelf()) return "";
    return popup->badge->sprite ? popup->badge->sprite->Name() : "(none)";
  }

  ReviewEndPopup* popup = nullptr;
};

struct ReviewCase {
  const char* name;
  const char* review;
  int slot;  // the trophy that keeps the score; -1 for none
  const char* title;
};

// The quotes make the empty name and the one with a trailing space readable in a failure message.
void PrintTo(const ReviewCase& c, std::ostream* os) { *os << '"' << c.review << '"'; }

class ReviewNames : public ReviewEndPopupTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(ReviewNames, TheNameGivesTheTitleTheTrophyAndTheBadge) {
  const ReviewCase& c = GetParam();
  ASSERT_TRUE(Open(25, c.review));
  EXPECT_EQ(popup->titleText->text, c.title);
  std::vector<std::int32_t> expected{0, 0, 0, 0};
  // Only the named review's slot may change; comparing the whole list catches a score written to a
  // neighbour.
  if (c.slot >= 0) expected[static_cast<std::size_t>(c.slot)] = 25;
  EXPECT_EQ(Trophies(), expected);
  const std::string badge = Badge();
  if (c.slot >= 0) {
    // The badge name is the review number followed by the tier. 25 points reach 20 but not 30,
    // which is tier 2, so slot 0 gives "badge_1_2".
    EXPECT_EQ(badge, "badge_" + std::to_string(c.slot + 1) + "_2");
  } else {
    // An unknown name hides the badge although 25 points would earn one, and leaves a log line.
    EXPECT_EQ(badge, "");
    EXPECT_TRUE(game.LogContains("names no review")) << c.review;
  }
}

// "Final review" is matched whatever its capitals, and wins over a number after it. The numbered
// names must match whole: "Review 12" and "Review 1 " are not taken for Review 1.
INSTANTIATE_TEST_SUITE_P(
    Names, ReviewNames,
    ::testing::Values(ReviewCase{"first", "Review 1", 0, "REVIEW 1\nCOMPLETE"},
                      ReviewCase{"second", "Review 2", 1, "REVIEW 2\nCOMPLETE"},
                      ReviewCase{"third", "Review 3", 2, "REVIEW 3\nCOMPLETE"},
                      ReviewCase{"final", "Final review", 3, "FINAL REVIEW\nCOMPLETE"},
                      ReviewCase{"final_in_capitals", "FINAL Review", 3, "FINAL REVIEW\nCOMPLETE"},
                      ReviewCase{"final_wins_over_a_number", "Final review 2", 3,
                                 "FINAL REVIEW\nCOMPLETE"},
                      ReviewCase{"no_such_review", "Review 4", -1, "REVIEW\nCOMPLETE"},
                      ReviewCase{"trailing_space", "Review 1 ", -1, "REVIEW\nCOMPLETE"},
                      ReviewCase{"twelve", "Review 12", -1, "REVIEW\nCOMPLETE"},
                      ReviewCase{"no_number", "Review", -1, "REVIEW\nCOMPLETE"},
                      ReviewCase{"empty", "", -1, "REVIEW\nCOMPLETE"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TierCase {
  int score;
  const char* badge;  // "" for none
};

void PrintTo(const TierCase& c, std::ostream* os) { *os << c.score << " points"; }

class BadgeTiers : public ReviewEndPopupTest, public ::testing::WithParamInterface<TierCase> {};

// Thresholds 10, 20, 30, 40: a score equal to a threshold earns its tier.
TEST_P(BadgeTiers, TheHighestThresholdReachedPicksTheBadge) {
  const TierCase& c = GetParam();
  ASSERT_TRUE(Open(c.score, "Review 2"));
  EXPECT_EQ(Badge(), c.badge);
  EXPECT_EQ(popup->scoreText->text, std::to_string(c.score));
}

// Each threshold is tried at its own value and one point below, and 400 shows that the top tier
// has no upper end. The score alone names the test, so no score may appear twice.
INSTANTIATE_TEST_SUITE_P(Tiers, BadgeTiers,
                         ::testing::Values(TierCase{9, ""}, TierCase{10, "badge_2_1"},
                                           TierCase{19, "badge_2_1"}, TierCase{20, "badge_2_2"},
                                           TierCase{29, "badge_2_2"}, TierCase{30, "badge_2_3"},
                                           TierCase{39, "badge_2_3"}, TierCase{40, "badge_2_4"},
                                           TierCase{400, "badge_2_4"}),
                         [](const auto& info) { return std::to_string(info.param.score); });

// A second fill before the first one's badge has loaded: the badge is the
// second score's, none for no points, whichever load lands last.
TEST_F(ReviewEndPopupTest, ASecondFillBeforeTheBadgeLoadsShowsItsOwnBadge) {
  // Both rounds begin with 40 points, whose badge would be "badge_2_4". With 0 points the late
  // picture must not bring back a hidden badge; with 10 it must not replace "badge_2_1".
  for (const TierCase& c : {TierCase{0, ""}, TierCase{10, "badge_2_1"}}) {
    SCOPED_TRACE(c.score);
    ASSERT_TRUE(Open(40, "Review 2"));
    popup->UpdateReviewDisplay(c.score, "Review 2", {});
    EXPECT_EQ(Badge(), c.badge);
  }
}

TEST_F(ReviewEndPopupTest, TheFinalReviewHasItsOwnBadges) {
  ASSERT_TRUE(Open(40, "Final review"));
  EXPECT_EQ(Badge(), "badge_4_4");
}

// 45 points would pass all four default thresholds. Here tier 3 holds text and tier 4 is absent,
// so neither can be earned and the badge falls back to tier 2. Each unusable setting is logged
// once.
TEST_F(ReviewEndPopupTest, AMissingOrWrongThresholdEarnsNoSuchTierAndIsSaidOnce) {
  Thresholds({{1, 10}, {2, 20}, {3, 30}});
  GameManager::Instance()->settings[std::string(GameManager::REVIEW_SCORE_TIER3)] =
      SettingValue::Text("thirty");
  ASSERT_TRUE(Open(45, "Review 1"));
  EXPECT_EQ(Badge(), "badge_1_2");
  int said4 = 0, said3 = 0;
  for (const std::string& line : game.LogLines()) {
    // The log line carries the settings key, and the search has to use the same spelling letter
    // for letter.
    said4 += line.find("review_score_tire4") != std::string::npos;
    said3 += line.find("review_score_tire3") != std::string::npos;
  }
  EXPECT_EQ(said4, 1);
  EXPECT_EQ(said3, 1);
  // The popup's second fill says nothing new about the same settings.
  popup->UpdateReviewDisplay(45, "Review 1", {});
  // The log still holds the first fill's line, so a count of 1 means the second fill added none.
  int again = 0;
  for (const std::string& line : game.LogLines())
    again += line.find("review_score_tire4") != std::string::npos;
  EXPECT_EQ(again, 1);
}

// The trophy does not depend on the thresholds: 100 points are kept in the third slot even though
// no badge is shown.
TEST_F(ReviewEndPopupTest, NoThresholdsAtAllShowNoBadge) {
  Thresholds({});
  ASSERT_TRUE(Open(100, "Review 3"));
  EXPECT_EQ(Badge(), "");
  EXPECT_EQ(Trophies(), (std::vector<std::int32_t>{0, 0, 100, 0}));
}

// 25 points leave the stored 30 alone, and 31 replace it.
TEST_F(ReviewEndPopupTest, TheTrophyKeepsTheBestScore) {
  Trophies() = {0, 30, 0, 0};
  ASSERT_TRUE(Open(25, "Review 2"));
  EXPECT_EQ(Trophies(), (std::vector<std::int32_t>{0, 30, 0, 0}));
  popup->UpdateReviewDisplay(31, "Review 2", {});
  EXPECT_EQ(Trophies(), (std::vector<std::int32_t>{0, 31, 0, 0}));
}

// The final review needs the fourth slot, but the list has two. The score is dropped with a log
// line and the list is not made longer. When the user has no list at all, none is created.
TEST_F(ReviewEndPopupTest, AShortTrophyListIsNeverReadPastItsEnd) {
  Trophies() = {5, 5};
  ASSERT_TRUE(Open(25, "Final review"));
  EXPECT_EQ(Trophies(), (std::vector<std::int32_t>{5, 5}));
  EXPECT_TRUE(game.LogContains("no trophy for review 4"));
  UserDataManager::Instance()->currentUser->trophies.reset();
  popup->UpdateReviewDisplay(25, "Review 1", {});
  EXPECT_FALSE(UserDataManager::Instance()->currentUser->trophies.has_value());
}

struct ResultCase {
  int score;
  const char* congrats;
  bool happy;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.score << " points"; }

// The review popup has no target, so zero is the only losing score. A win here plays the clear
// clip, not the win clip of an ordinary unit game.
class ReviewResults : public ReviewEndPopupTest,
                      public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ReviewResults, AnyPointIsAWin) {
  const ResultCase& c = GetParam();
  ASSERT_TRUE(Open(c.score, "Review 1"));
  EXPECT_EQ(popup->congratsTxt->text, c.congrats);
  EXPECT_EQ(popup->charRenderer->sprite, c.happy ? popup->happy : popup->sad);
  EXPECT_EQ(LastSound(), c.happy ? popup->clear : popup->loose);
  // The review popup keeps its next button whatever the score.
  EXPECT_TRUE(popup->nextButton->Owner().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Results, ReviewResults,
                         ::testing::Values(ResultCase{0, "Try again!", false},
                                           ResultCase{1, "Great job!", true},
                                           ResultCase{55, "Great job!", true}),
                         [](const auto& info) { return std::to_string(info.param.score); });

// 50 points count as a win on this popup, yet the map notification says "loose", where
// GameEndPopup would send "won".
TEST_F(ReviewEndPopupTest, TheMapButtonAlwaysSaysLoose) {
  ASSERT_TRUE(Open(50, "Review 1"));
  game.Seconds(1);
  PopupFlag(true);
  ASSERT_TRUE(game.Tap(Path("Buttons/Map")));
  EXPECT_EQ(controller->heard, std::vector<std::string>{"OnBackToMap:loose"});
}

TEST_F(ReviewEndPopupTest, ABadgePictureThatDoesNotLoadHidesTheBadge) {
  ASSERT_TRUE(Open(25, "Review 1"));
  // Calls the load callback directly with no picture, standing in for a failed load. 25 points
  // would otherwise show a badge.
  popup->OnSpriteLoad(nullptr);
  EXPECT_FALSE(popup->badge->Owner().ActiveSelf());
  EXPECT_TRUE(game.LogContains("did not load"));
}

// ---------------------------------------------------------------- the look

// Pictures of the popups at 1920 x 1080 to look at, written only when
// WW_END_POPUP_SHOTS names a folder.
class EndPopupLook : public ReviewEndPopupTest {
 protected:
  // Asks the harness for a screen, which the other fixtures leave off; the screenshots need it.
  EndPopupLook() : ReviewEndPopupTest(true) {}
  // An unset variable and an empty one both mean no pictures. A folder that does not exist yet is
  // created.
  static std::optional<std::filesystem::path> Folder() {
    const char* folder = std::getenv("WW_END_POPUP_SHOTS");
    if (!folder || !*folder) return std::nullopt;
    std::filesystem::create_directories(folder);
    return std::filesystem::path(folder);
  }
  // Loads one picture at a time and waits for each, so the result keeps the order of the names.
  std::vector<SpritePtr> Achievements(std::initializer_list<const char*> names) {
    std::vector<SpritePtr> out;
    AssetLoadingManager* assets = AssetLoadingManager::Instance();
    for (const char* name : names) {
      bool landed = false;
      assets->LoadSpriteFromCommon(*assets, name, [&](auto s) {
        out.push_back(s);
        landed = true;
      });
      EXPECT_TRUE(game.WaitUntil([&landed] { return landed; }, name));
    }
    return out;
  }
  // The second lets the opening finish, so the popup is caught at full size. The popup is then
  // destroyed so that it is not in the next picture, which leaves the caller's popup pointer
  // unusable.
  void Shoot(const std::filesystem::path& file) {
    game.Seconds(1);
    ASSERT_TRUE(game.Screenshot(file.string()));
    root->Destroy();
    game.Frames(1);
  }
};

TEST_F(EndPopupLook, ShotsOfEveryPopup) {
  const auto folder = Folder();
  if (!folder) GTEST_SKIP() << "set WW_END_POPUP_SHOTS to a folder for the pictures";
  const auto earned = Achievements({"achievement_1", "achievement_4", "achievement_8"});
  GameEndPopup* unit = Instance<GameEndPopup>("GameEndPopup");
  ASSERT_TRUE(unit);
  unit->UpdateDisplay(20, 20, earned, false);
  Shoot(*folder / "won_3_achievements.png");
  unit = Instance<GameEndPopup>("GameEndPopup");
  ASSERT_TRUE(unit);
  unit->UpdateDisplay(7, 20, {}, false);
  Shoot(*folder / "lost.png");
  unit = Instance<GameEndPopup>("StageClearPopup");
  ASSERT_TRUE(unit);
  unit->UpdateDisplay(20, 20, {earned[0]}, true);
  Shoot(*folder / "stage_clear.png");
  unit = Instance<GameEndPopup>("StageClearPopup");
  ASSERT_TRUE(unit);
  unit->UpdateDisplay(12, 20, {}, true);
  Shoot(*folder / "stage_clear_lost.png");
  // One score for each outcome: 0 earns no badge, and 12, 25, 33 and 48 earn tiers 1 to 4. Scores
  // above 30 also show the achievement row.
  const std::pair<int, const char*> reviews[] = {
      {0, "Review 1"}, {12, "Review 1"}, {25, "Review 2"}, {33, "Review 3"}, {48, "Final review"}};
  for (const auto& [score, name] : reviews) {
    ASSERT_TRUE(Open(score, name, score > 30 ? earned : std::vector<SpritePtr>{}));
    // Read before Shoot, which destroys the popup. The result goes into the file name, as in
    // "review_25_badge_2_2.png" or "review_0_none.png".
    const std::string badge = Badge();
    Shoot(*folder /
          ("review_" + std::to_string(score) + "_" + (badge.empty() ? "none" : badge) + ".png"));
  }
}

}  // namespace
