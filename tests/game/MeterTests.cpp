// The score and bonus meters in a headless game scene, driven the way the
// unit games drive them, and checked by what the player sees: the pictures,
// the texts, the gauge, the button, the pop and the fill sound.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/BaseGame.h"
#include "game/Bonus.h"
#include "game/Score.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using SpritePtr = std::shared_ptr<const engine::Sprite>;

// Each call builds its own 4 by 4 white sprite, so the pictures differ in name but not in pixels.
// The tests tell them apart by comparing the sprite pointers, which is why the fixtures keep the
// ones they hand to a meter.
SpritePtr MakeSprite(const std::string& name) {
  return engine::Sprite::FromTexture(engine::Texture::Solid(4, 4, 0xffffffffu, name), name);
}

// Counts the notifications of one name.
class Counter : public engine::Behaviour {
  ENGINE_COMPONENT(Counter)

 public:
  void Listen(const std::string& name) {
    // The callback ignores who posted, so the count covers the name as a whole and not one sender.
    Observe(name, [this](const engine::Notification&) { ++heard; });
  }
  int heard = 0;
};

// Shared ground for both meters. Members are built in the order they are declared, so game has to
// stay above scene, which is created from it. The constructor body then runs with both ready, and
// a derived fixture can create objects in scene from its own member initialisers.
class MeterTest : public ::testing::Test {
 protected:
  MeterTest() {
    engine::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    // Kept in the fixture because SoundsPlayed() reads this manager's list to learn whether a
    // meter made a sound.
    audio = &camera.AddComponent<AudioManager>();
  }

  engine::Image& AddImage(const std::string& name, engine::SceneObject* parent) {
    return scene.CreateObject(name, parent).AddComponent<engine::Image>();
  }
  float ScaleX(const engine::SceneObject& object) const {
    return object.GetTransform().LocalScale().x;
  }
  int SoundsPlayed() const { return static_cast<int>(audio->sounds.size()); }

  // The lambda is called on the spot: a member initialiser has to be one expression, and the
  // options need a statement to turn the screen off.
  game::test::GameHarness game{[] {
    game::test::HarnessOptions o;
    o.screen = false;
    return o;
  }()};
  engine::Scene& scene = game.CreateScene("Game");
  AudioManager* audio = nullptr;
};

// Scene files name both meters and set their fields in this order.
TEST(MeterRegistry, SceneFilesNameBothMetersAndTheirFields) {
  game::test::GameHarness game{[] {
    game::test::HarnessOptions o;
    o.screen = false;
    return o;
  }()};
  // The lists are compared whole, so a field added, removed, renamed or moved in either meter has
  // to be changed here as well.
  const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
      {"Score",
       {"baseRenderer", "level1", "level2", "level3", "level4", "currentScoreTxt", "targetScoreTxt",
        "targetScore", "currentScore", "scoreAchieveNotificationName", "scaleSize", "tweenTime",
        "tweening"}},
      {"Bonus",
       {"blueBlob", "purpleBlob", "purpleButton", "liquid", "firstBonus", "secondBonus",
        "thirdBonus", "fillSnd", "scaleSize", "tweenTime", "tweening", "liquidLevel"}},
  };
  for (const auto& [name, fields] : expected) {
    const engine::ComponentType* type = game.App().GetComponents().Find(name);
    // A fatal check, because the type is dereferenced just below and a null one would crash the
    // run instead of failing the test.
    ASSERT_NE(type, nullptr) << name;
    std::vector<std::string> names;
    for (const engine::FieldInfo& f : type->Fields()) names.push_back(f.name);
    EXPECT_EQ(names, fields) << name;
  }
}

// ---------------------------------------------------------------- score

class ScoreTest : public MeterTest {
 protected:
  // The fields are wired before the single frame at the end, so the meter's first frame already
  // finds its pictures and labels. The counter listens before that frame too, and would hear a
  // notification posted during it.
  ScoreTest() {
    score = &meter.AddComponent<Score>();
    score->baseRenderer = &meter.AddComponent<engine::Image>();
    score->level1 = level[0];
    score->level2 = level[1];
    score->level3 = level[2];
    score->level4 = level[3];
    score->currentScoreTxt = &scene.CreateObject("Current", &meter).AddComponent<engine::Text>();
    score->targetScoreTxt = &scene.CreateObject("Target", &meter).AddComponent<engine::Text>();
    score->scoreAchieveNotificationName = "OnScoreAchieved";
    counter = &scene.CreateObject("Controller").AddComponent<Counter>();
    counter->Listen("OnScoreAchieved");
    game.Frames(1);
  }

  // Which of the four pictures the meter shows: 1 to 4, 0 for none or another.
  int Level() const {
    // Compares sprite pointers. The four entries are never null, so a renderer with no picture
    // falls through to 0.
    for (int i = 0; i < 4; ++i)
      if (score->baseRenderer->sprite == level[i]) return i + 1;
    return 0;
  }
  // Joins the two labels with nothing between them. The slash in an expected text such as "19/20"
  // therefore has to come from the labels themselves.
  std::string Shown() const { return score->currentScoreTxt->text + score->targetScoreTxt->text; }

  std::vector<SpritePtr> level{MakeSprite("level1"), MakeSprite("level2"), MakeSprite("level3"),
                               MakeSprite("level4")};
  engine::SceneObject& meter = scene.CreateObject("Score");
  Score* score = nullptr;
  Counter* counter = nullptr;
};

struct LevelCase {
  int score;
  int level;
};

// GoogleTest finds this overload by the argument's type and uses it to name the case in failure
// messages. The 20 is fixed here because the suite's one target is 20.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.score << "/20"; }

class ScoreLevels : public ScoreTest, public ::testing::WithParamInterface<LevelCase> {};

// The cases sit on both sides of each step. 4 / 20 is 0.20 and still shows picture 1, while 5 / 20
// is 0.25 and shows picture 2; 19 / 20 is 0.95 and stays at picture 3, since picture 4 waits for
// the full target.
TEST_P(ScoreLevels, PictureFollowsTheShareOfTheTarget) {
  score->InitialiseScoreGUI(20);
  score->UpdateScore(GetParam().score);
  EXPECT_EQ(Level(), GetParam().level);
  EXPECT_EQ(Shown(), std::to_string(GetParam().score) + "/20");
}

// 13 / 20 is 0.65, just below two thirds; 14 / 20 is 0.70, above.
INSTANTIATE_TEST_SUITE_P(Target20, ScoreLevels,
                         ::testing::Values(LevelCase{0, 1}, LevelCase{4, 1}, LevelCase{5, 2},
                                           LevelCase{13, 2}, LevelCase{14, 3}, LevelCase{19, 3},
                                           LevelCase{20, 4}));

TEST_F(ScoreTest, ReachingTheTargetShowsTheTargetAndPostsOncePerUpdate) {
  score->InitialiseScoreGUI(20);
  score->UpdateScore(19);
  EXPECT_EQ(counter->heard, 0);
  // 23 overshoots the target of 20, and the surplus is dropped from the stored score as well as
  // from the label.
  score->UpdateScore(23);
  EXPECT_EQ(Shown(), "20/20");  // never more than the target
  EXPECT_EQ(score->currentScore, 20);
  EXPECT_EQ(Level(), 4);
  EXPECT_EQ(counter->heard, 1);
  score->UpdateScore(24);  // every later update at the target tells again
  EXPECT_EQ(counter->heard, 2);
}

// With a target of 0 the share 0 / 0 has no value. The meter still writes its labels, but sets
// none of the four pictures and starts no pop.
TEST_F(ScoreTest, NoTargetAndNoScoreShowNoPicture) {
  score->InitialiseScoreGUI(0);
  EXPECT_EQ(Shown(), "0/0");
  EXPECT_EQ(Level(), 0);
  EXPECT_FALSE(score->tweening);
}

struct ForceCase {
  int score, target;
  int level;
  const char* shown;
};

void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.score << "/" << c.target; }

class ScoreForceDisplay : public ScoreTest, public ::testing::WithParamInterface<ForceCase> {};

// ForceDisplay follows other rules than UpdateScore. It shows picture 4 at or above the target and
// picture 1 below it, so 19 / 20 gives picture 1 where UpdateScore would give 3. It does not
// clamp, so 25 / 20 reads "25/20", and a target of 0 counts as not reached.
TEST_P(ScoreForceDisplay, StillDisplayOfTheEndPopup) {
  // The meter's own 3 of 8 matches none of the forced cases, so a ForceDisplay that overwrote the
  // score or the target would show up in the checks below.
  score->InitialiseScoreGUI(8);
  score->UpdateScore(3);
  game.Seconds(2);  // the pop of the first picture is over
  // Taken after the set-up calls, so the comparison at the end covers ForceDisplay alone.
  const int heardBefore = counter->heard;
  const ForceCase& c = GetParam();
  score->ForceDisplay(c.score, c.target);
  EXPECT_EQ(Level(), c.level);
  EXPECT_EQ(Shown(), c.shown);
  // The meter's own score stays; no pop and no notification.
  EXPECT_EQ(score->currentScore, 3);
  EXPECT_EQ(score->targetScore, 8);
  EXPECT_FALSE(score->tweening);
  EXPECT_EQ(counter->heard, heardBefore);
}

INSTANTIATE_TEST_SUITE_P(EndPopup, ScoreForceDisplay,
                         ::testing::Values(ForceCase{19, 20, 1, "19/20"},
                                           ForceCase{20, 20, 4, "20/20"},
                                           ForceCase{25, 20, 4, "25/20"},
                                           ForceCase{5, 0, 1, "5/0"}));

TEST_F(ScoreTest, ANewPicturePopsOnceAndPopsDoNotStack) {
  score->InitialiseScoreGUI(20);
  // Setting up shows the first picture, which can pop too. Without this wait the flag could still
  // be set from that pop, and the check for an unchanged picture would mean nothing.
  game.Seconds(2);
  ASSERT_FALSE(score->tweening);
  score->UpdateScore(1);  // same picture: no pop
  EXPECT_FALSE(score->tweening);

  score->UpdateScore(5);  // level 2
  EXPECT_TRUE(score->tweening);
  game.Seconds(0.5);  // the top of the pop
  EXPECT_NEAR(ScaleX(meter), score->scaleSize, 0.05);
  // 14 / 20 is 0.70, a new picture that would pop if the meter were at rest.
  score->UpdateScore(14);  // level 3 during the pop: shown, not popped again
  EXPECT_EQ(Level(), 3);
  // This is 1.1 s after the pop began but 0.6 s after the second picture change. A pop restarted
  // by that change would still be running here, so a cleared flag shows that it was not.
  game.Seconds(0.6);
  EXPECT_FALSE(score->tweening);
  // The scale must return to 1, or each pop would leave the meter a little larger than before.
  EXPECT_NEAR(ScaleX(meter), 1, 1e-4);
  EXPECT_FALSE(game.App().GetTweens().IsTweening(meter));
}

TEST_F(ScoreTest, MissingPicturesAndLabelsDoNotStopTheMeter) {
  // The gaps are made after the fixture's first frame, so the update and display calls themselves
  // have to cope with them.
  score->baseRenderer = nullptr;
  score->currentScoreTxt = nullptr;
  score->level2 = nullptr;
  score->UpdateScore(3);
  score->ForceDisplay(1, 2);
  EXPECT_TRUE(game.LogContains("no baseRenderer"));
  // With the renderer back, the missing picture can be reached: 5 / 20 calls for level2, which is
  // null. The renderer ends up with no picture instead of keeping the one from the lower level.
  score->baseRenderer = meter.GetComponent<engine::Image>();
  score->InitialiseScoreGUI(20);
  score->UpdateScore(5);
  EXPECT_EQ(score->baseRenderer->sprite, nullptr);
  EXPECT_TRUE(game.LogContains("level picture is missing"));
}

// ---------------------------------------------------------------- bonus

class BonusTest : public MeterTest {
 protected:
  // The meter starts, as in a game scene, with `stored` bonuses in the record.
  void Start(int stored) {
    // The record is written before the component exists, because the meter takes its opening
    // display from it. Set later, the first frame would show the old count.
    UserDataManager::Instance()->currentUser->currentBonus = stored;
    bonus = &meter.AddComponent<Bonus>();
    bonus->blueBlob = blue;
    bonus->purpleBlob = purple;
    button = &scene.CreateObject("PurpleButton", &meter);
    bonus->purpleButton = button;
    bonus->liquid = &AddImage("Liquid", &meter);
    bonus->liquid->type = engine::ImageType::Filled;
    bonus->firstBonus = &AddImage("First", &meter);
    bonus->secondBonus = &AddImage("Second", &meter);
    bonus->thirdBonus = &AddImage("Third", &meter);
    // 4410 samples at 44100 a second make a tenth of a second of sound, enough for a clip that can
    // be played.
    bonus->fillSnd = engine::AudioClip::Create("fill", 1, 44100, std::vector<float>(4410, 0.1f));
    game.Frames(1);
  }
  // The number of bonuses lives in the user's record and not in the meter, so this is what
  // outlasts the component.
  int Stored() const { return UserDataManager::Instance()->currentUser->currentBonus; }
  // The slots as the player sees them: "P" filled, "b" empty.
  std::string Slots() const {
    // Compares with the fixture's own sprites. A slot holding neither of them, or nothing, gives
    // "?" so that a failure shows which slot is wrong.
    std::string s;
    for (engine::Image* slot :
         {bonus->firstBonus.Get(), bonus->secondBonus.Get(), bonus->thirdBonus.Get()})
      s += slot->sprite == purple ? "P" : slot->sprite == blue ? "b" : "?";
    return s;
  }
  // Needs a gauge: both this and Gauge() follow bonus->liquid without a check, so a test that
  // clears that field must not call them afterwards.
  float Fill() const { return bonus->liquid->FillAmount(); }
  engine::SceneObject& Gauge() const { return bonus->liquid->Owner(); }

  SpritePtr blue = MakeSprite("blue"), purple = MakeSprite("purple");
  engine::SceneObject& meter = scene.CreateObject("Bonus");
  engine::SceneObject* button = nullptr;
  Bonus* bonus = nullptr;
};

struct StartCase {
  int stored;
  const char* slots;
  float fill;
  bool button;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.stored << " stored"; }

class BonusStart : public BonusTest, public ::testing::WithParamInterface<StartCase> {};

// The gauge opens full with three stored and empty otherwise. The button depends on the count
// alone: one bonus is enough to show it.
TEST_P(BonusStart, ShowsTheStoredBonusesAndAFullGaugeOnlyWithThree) {
  const StartCase& c = GetParam();
  Start(c.stored);
  EXPECT_EQ(Slots(), c.slots);
  EXPECT_EQ(Fill(), c.fill);
  EXPECT_EQ(button->ActiveSelf(), c.button);
}

INSTANTIATE_TEST_SUITE_P(Stored, BonusStart,
                         ::testing::Values(StartCase{0, "bbb", 0, false},
                                           StartCase{1, "Pbb", 0, true},
                                           StartCase{2, "PPb", 0, true},
                                           StartCase{3, "PPP", 1, true}));

struct FillCase {
  const char* name;
  int stored, gauge;  // before the correct answer
  int storedAfter, gaugeAfter;
  bool sound, pop;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class BonusFill : public BonusTest, public ::testing::WithParamInterface<FillCase> {};

// One answer adds 20 to a gauge that runs to 100. From 80 it reaches 100, which stores a bonus,
// plays the sound and starts the pop. The gauge then returns to 0, except when the third bonus is
// stored: there it stays at 100. With three already stored, nothing is added.
TEST_P(BonusFill, ACorrectAnswerPoursIn) {
  const FillCase& c = GetParam();
  Start(c.stored);
  // Set directly to save four answers. This changes the number alone; the gauge picture is checked
  // after AddLiquid has run.
  bonus->liquidLevel = c.gauge;
  bonus->AddLiquid(BaseGame::kBonusHitValue);
  // The record, the level and the sound are checked before any frame runs, so they change within
  // the call. The pictures are checked later, as they may wait for the pop.
  EXPECT_EQ(Stored(), c.storedAfter);
  EXPECT_EQ(bonus->liquidLevel, c.gaugeAfter);
  EXPECT_EQ(SoundsPlayed(), c.sound ? 1 : 0);
  EXPECT_EQ(bonus->tweening, c.pop);
  game.Seconds(1.2);  // any pop is over: the display is settled
  EXPECT_FALSE(bonus->tweening);
  // The level counts from 0 to 100 and the picture's fill from 0 to 1, so a level of 20 must show
  // as 0.2.
  EXPECT_FLOAT_EQ(Fill(), static_cast<float>(c.gaugeAfter) / 100);
  EXPECT_EQ(Slots(), std::string(static_cast<std::size_t>(c.storedAfter), 'P') +
                         std::string(static_cast<std::size_t>(3 - c.storedAfter), 'b'));
  EXPECT_TRUE(button->ActiveSelf() == (c.storedAfter > 0));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BonusFill,
    ::testing::Values(FillCase{"EmptyGaugeRises", 0, 0, 0, 20, false, false},
                      FillCase{"FifthAnswerStoresTheFirst", 0, 80, 1, 0, true, true},
                      FillCase{"SecondStoredEmptiesTheGauge", 1, 80, 2, 0, true, true},
                      FillCase{"ThirdStoredKeepsTheGaugeFull", 2, 80, 3, 100, true, true},
                      FillCase{"WithThreeNothingChanges", 3, 100, 3, 100, false, false}));

TEST_F(BonusTest, FiveCorrectAnswersEarnOneBonus) {
  Start(0);
  // Four answers make 80, one short of a bonus. No pop is involved, so the fill is already 0.8
  // without running a frame.
  for (int i = 0; i < 4; ++i) bonus->AddLiquid(BaseGame::kBonusHitValue);
  EXPECT_EQ(Stored(), 0);
  EXPECT_FLOAT_EQ(Fill(), 0.8f);
  bonus->AddLiquid(BaseGame::kBonusHitValue);
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(SoundsPlayed(), 1);
}

TEST_F(BonusTest, WithThreeStoredAWrongAnswerDrainsAndSpendingLeavesTwoAndAnEmptyGauge) {
  Start(3);
  bonus->AddLiquid(BaseGame::kBonusHitValue);
  bonus->AddLiquid(BaseGame::kBonusHitValue);
  EXPECT_EQ(Stored(), 3);
  EXPECT_EQ(bonus->liquidLevel, 100);
  EXPECT_EQ(SoundsPlayed(), 0);

  bonus->RemoveBonusStreak();
  // Draining takes time. At 0.45 s the gauge is shrinking and its level is still 100; by 0.6 s the
  // level is 0 and the scale is back at 1. Code that reads the level in between sees the old
  // value.
  game.Seconds(0.45);
  EXPECT_TRUE(game.App().GetTweens().IsTweening(Gauge()));
  EXPECT_LT(ScaleX(Gauge()), 0.9f);  // shrinking, still holding its level
  EXPECT_EQ(bonus->liquidLevel, 100);
  game.Seconds(0.15);
  EXPECT_EQ(bonus->liquidLevel, 0);
  EXPECT_EQ(Fill(), 0);
  EXPECT_EQ(ScaleX(Gauge()), 1);
  // A wrong answer costs the liquid and never a stored bonus.
  EXPECT_EQ(Stored(), 3);

  // The count drops within the call, while the slots and the button catch up when the pop ends.
  bonus->UseBonus();
  EXPECT_EQ(Stored(), 2);
  EXPECT_FALSE(button->ActiveSelf());  // hidden until the pop ends
  EXPECT_TRUE(bonus->tweening);
  game.Seconds(1.2);
  EXPECT_EQ(Slots(), "PPb");
  EXPECT_TRUE(button->ActiveSelf());
  EXPECT_EQ(Fill(), 0);
}

// Here no wrong answer has drained the gauge first. A full gauge belongs to three stored bonuses,
// so spending one has to empty it, and the level is 0 as soon as the call returns.
TEST_F(BonusTest, SpendingHeldFullGaugeEmptiesIt) {
  Start(3);
  bonus->UseBonus();
  EXPECT_EQ(bonus->liquidLevel, 0);
  game.Seconds(1.2);
  EXPECT_EQ(Fill(), 0);
  EXPECT_EQ(Slots(), "PPb");
}

TEST_F(BonusTest, SpendingTheLastLeavesTheButtonHiddenAndNeverGoesBelowZero) {
  Start(1);
  bonus->UseBonus();
  game.Seconds(1.2);
  EXPECT_EQ(Stored(), 0);
  EXPECT_FALSE(button->ActiveSelf());
  // A second spend with nothing stored must leave the count at 0, since the record would otherwise
  // hold a negative number.
  bonus->UseBonus();
  game.Seconds(1.2);
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(Slots(), "bbb");
}

TEST_F(BonusTest, AWrongAnswerWithAnEmptyGaugePlaysNoAnimation) {
  Start(2);
  bonus->RemoveBonusStreak();
  EXPECT_FALSE(game.App().GetTweens().IsTweening(Gauge()));
  // The check is repeated after two frames, to catch an animation that is started late and not
  // within the call.
  game.Frames(2);
  EXPECT_FALSE(game.App().GetTweens().IsTweening(Gauge()));
  EXPECT_EQ(ScaleX(Gauge()), 1);
  EXPECT_EQ(Stored(), 2);
}

TEST_F(BonusTest, APopDuringAPopRefreshesTheDisplayInstead) {
  Start(0);
  bonus->liquidLevel = 80;
  bonus->AddLiquid(BaseGame::kBonusHitValue);  // pops; the slot waits for its end
  EXPECT_EQ(Slots(), "bbb");
  // Back to 80 before any frame has run, so the next answer stores a second bonus while the first
  // pop is still going. Both bonuses then appear together, which is why the slots go straight from
  // "bbb" to "PPb".
  bonus->liquidLevel = 80;
  bonus->AddLiquid(BaseGame::kBonusHitValue);  // during the pop: shown at once
  EXPECT_EQ(Slots(), "PPb");
  game.Seconds(0.5);
  EXPECT_TRUE(bonus->tweening);  // still the first pop, not restarted
  game.Seconds(0.6);
  EXPECT_FALSE(bonus->tweening);
  EXPECT_EQ(ScaleX(meter), 1);
}

TEST_F(BonusTest, MissingPicturesSoundAndGaugeDoNotStopTheMeter) {
  // Started complete and stripped afterwards, so the gaps meet the calls below and not the meter's
  // first frame.
  Start(2);
  bonus->fillSnd = nullptr;
  bonus->liquid = nullptr;
  bonus->blueBlob = nullptr;
  bonus->purpleButton = nullptr;
  bonus->liquidLevel = 80;
  bonus->AddLiquid(BaseGame::kBonusHitValue);
  EXPECT_EQ(Stored(), 3);
  EXPECT_TRUE(game.LogContains("no fill sound"));
  bonus->RemoveBonusStreak();
  // With no gauge to shrink there is no animation to wait for, and the level falls to 0 within the
  // call.
  EXPECT_EQ(bonus->liquidLevel, 0);
  // Going from three to two empties a slot, which calls for the missing blue picture, and the end
  // of the pop has no button to show again. The count must still come out right.
  bonus->UseBonus();
  game.Seconds(1.2);
  EXPECT_EQ(Stored(), 2);
}

}  // namespace
