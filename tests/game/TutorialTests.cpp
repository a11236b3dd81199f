// Each game's tutorial, and the timed stage's, played on the shipped scene
// by the robot arm with the game's own objects and its spoken line, again
// and again until the child taps; the tap then starts the game as it always
// did, with nothing of the tutorial left behind. With the kx1 book.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "game/BaseGame.h"
#include "game/Bonus.h"
#include "game/Timer.h"
#include "game/TutorialHand.h"
#include "minigames/DragAndDropGame.h"
#include "minigames/ReviewGame.h"
#include "minigames/TapGame.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;

constexpr const char* kTutorialTap = "Canvas/Hud/TutorialRenderer";

HarnessOptions Kx1() {
  HarnessOptions options;
  options.book = "kx1";
  options.content = WW_STREAMING_ASSETS_DIR;
  return options;
}

struct TutorialCase {
  const char* name;
  int unit, type, stage;
  std::vector<int> seen;  // the player's tutorial flags before
  int entry;              // the tutorial played
  const char* line;       // its spoken line
};

class TutorialTest : public ::testing::TestWithParam<TutorialCase> {
 protected:
  TutorialTest() : game(Kx1()) {}

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                               "the end of the scene change"));
  }

  ::testing::AssertionResult Open(const TutorialCase& c) {
    GameManager& manager = *GameManager::Instance();
    UserData& record = *UserDataManager::Instance()->currentUser;
    std::copy(c.seen.begin(), c.seen.end(), record.tutorialStatus->begin());
    record.currentUnit = c.unit;
    record.currentStage = c.stage;
    manager.selectedUnit = c.unit;
    manager.selectedDifficulty = c.stage;
    manager.currentUnitType = c.type;
    manager.isReloading = false;
    const auto scene = static_cast<Scenes>(static_cast<int>(Scenes::game1) + c.type - 1);
    WindowManager::ChangeScene(scene);
    return game.WaitForScene(WindowManager::SceneName(static_cast<std::int32_t>(scene)));
  }

  BaseGame* G() const {
    engine::SceneObject* object = game.Find("Controller");
    return object ? object->GetComponent<BaseGame>() : nullptr;
  }
  bool Shown(const std::string& path) const {
    const engine::SceneObject* o = game.Find(path);
    return o && o->ActiveInHierarchy();
  }
  int Count(const std::string& line) const {
    const std::vector<std::string> lines = game.LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  int Starting(const std::string& prefix) const {
    const std::vector<std::string> lines = game.LogLines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  int SoundsNamed(const std::string& name) const {
    const AudioManager* audio = AudioManager::Main();
    if (!audio) return 0;
    return static_cast<int>(
        std::count_if(audio->sounds.begin(), audio->sounds.end(),
                      [&](const auto& s) { return s && s->clip && s->clip->Name() == name; }));
  }
  // Robots of a tap game that show on the girders.
  int RobotsShown() const {
    const auto* t = dynamic_cast<const TapGame*>(G());
    if (!t) return 0;
    return static_cast<int>(
        std::count_if(t->Characters().begin(), t->Characters().end(),
                      [](const auto& r) { return r.Get() && r->Owner().ActiveInHierarchy(); }));
  }

  GameHarness game;
};

// The arm plays the game on its own objects, says the line each round and
// goes on until the child taps: no word is asked, nothing counts, the game
// does not start. The tap takes it all away and the game starts as always.
TEST_P(TutorialTest, PlaysOnTheSceneUntilTheChildTapsThenTheGameStartsAsAlways) {
  const TutorialCase& c = GetParam();
  ASSERT_TRUE(Open(c));
  ASSERT_TRUE(
      game.WaitUntil([this] { return G() && G()->TutorialPlaying() >= 0; }, "the tutorial", 5));
  BaseGame* g = G();
  EXPECT_EQ(g->TutorialPlaying(), c.entry);
  TutorialHand* hand = g->tutorialHand.Get();
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(hand->IsPlaying());
  // What it plays on, out on the scene.
  switch (c.entry) {
    case 0:
      EXPECT_TRUE(g->timerScript->Owner().ActiveInHierarchy());
      EXPECT_TRUE(g->bonusScript->Owner().ActiveInHierarchy());
      break;
    case 1:
    case 3: EXPECT_GE(RobotsShown(), 3); break;
    case 2: EXPECT_TRUE(Shown("Canvas/Shelf/Slot1/Card1")); break;
    default: EXPECT_FALSE(dynamic_cast<ReviewGame*>(g)->CharactersInScene().empty());
  }
  // Two rounds and more, each with the line; the arm shows itself on screen.
  bool handSeen = false;
  ASSERT_TRUE(game.WaitUntil(
      [&] {
        const engine::Vector3 at = hand->Owner().GetTransform().Position();
        handSeen |= std::abs(at.x) < 900 && std::abs(at.y) < 500;
        return hand->Rounds() >= 3;
      },
      "three rounds", 90));
  EXPECT_TRUE(handSeen);
  EXPECT_GE(SoundsNamed(c.line), 2);
  EXPECT_EQ(Count("ask"), 0) << "the tutorial asks no word of the game";
  if (c.entry != 0) {
    EXPECT_GE(Starting("Saying "), 2) << "the tutorial's word, each round";
  }
  EXPECT_EQ(g->CurrentPhase(), BaseGame::Phase::Tutorial);
  EXPECT_EQ(g->CurrentScore(), 0);
  EXPECT_FALSE(g->MistakeIsMade());

  ASSERT_TRUE(game.Tap(kTutorialTap));
  EXPECT_EQ(g->TutorialPlaying(), -1);
  EXPECT_FALSE(hand->IsPlaying());
  EXPECT_FALSE(Shown("Canvas/Hud/TutorialHand"));
  EXPECT_EQ((*GameHarness::Saved().tutorialStatus)[static_cast<std::size_t>(c.entry)], 1);
  ASSERT_TRUE(game.WaitUntil(
      [&] {
        return g->IsRunning() && g->CurrentCard() &&
               WindowManager::Instance()->gameInteractionEnabled;
      },
      "the first word", 15));
  EXPECT_EQ(g->CurrentScore(), 0);
  EXPECT_EQ(g->RightAnswers(), 0);
  EXPECT_FALSE(g->MistakeIsMade());
  if (auto* t = dynamic_cast<TapGame*>(g)) {
    EXPECT_EQ(RobotsShown(), t->DisplayNum()) << "the robots the game deals, no more";
    for (const auto& card : g->CardsOnScreen()) EXPECT_EQ(card->displayedTimes, 1) << card->key;
  }
  if (c.entry == 0) {
    EXPECT_TRUE(g->timerScript->timerStarted);
    EXPECT_FALSE(g->bonusScript->purpleButton->ActiveSelf()) << "no bonus is stored";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryGame, TutorialTest,
    ::testing::Values(TutorialCase{"SingleTap", 1, 1, 1, {0, 0, 0, 0, 0}, 1, "tutorial_single_tap"},
                      TutorialCase{"Drag", 2, 2, 1, {0, 1, 0, 0, 0}, 2, "tutorial_drag"},
                      TutorialCase{"DoubleTap", 3, 3, 1, {0, 1, 1, 0, 0}, 3, "tutorial_double_tap"},
                      TutorialCase{"Review", 4, 4, 1, {0, 1, 1, 1, 0}, 4, "tutorial_review"},
                      TutorialCase{"TimedStage", 1, 1, 2, {0, 1, 1, 1, 1}, 0, "tutorial_stage"}),
    [](const ::testing::TestParamInfo<TutorialCase>& info) { return info.param.name; });

// A tap while the arm carries a card onto the scale: the card is back in its
// shelf place and the scale is empty when the game deals.
TEST(TutorialDrag, ATapMidCarryLeavesTheShelfAndTheScaleAsTheGameDealsThem) {
  GameHarness game(Kx1());
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  UserData& record = *UserDataManager::Instance()->currentUser;
  (*record.tutorialStatus)[2] = 0;
  GameManager& manager = *GameManager::Instance();
  record.currentUnit = manager.selectedUnit = 2;
  manager.selectedDifficulty = 1;
  manager.currentUnitType = 2;
  WindowManager::ChangeScene(Scenes::game2);
  ASSERT_TRUE(game.WaitForScene("DragAndDropGame"));
  engine::SceneObject* face = game.Find("Canvas/Shelf/Slot1/Card1/Face");
  ASSERT_NE(face, nullptr);
  engine::SceneObject* home = face->Parent();
  const engine::Vector3 at = face->GetTransform().LocalPosition();
  ASSERT_TRUE(game.WaitUntil([&] { return face->Parent() != home; }, "the arm's lift", 30));
  game.Seconds(0.5);
  ASSERT_TRUE(game.Tap(kTutorialTap));
  EXPECT_EQ(face->Parent(), home);
  EXPECT_FLOAT_EQ(face->GetTransform().LocalPosition().x, at.x);
  EXPECT_FLOAT_EQ(face->GetTransform().LocalPosition().y, at.y);
  auto* g = game.Find("Controller")->GetComponent<DragAndDropGame>();
  ASSERT_TRUE(game.WaitUntil([&] { return g->IsRunning() && g->CurrentCard(); }, "the first word"));
  for (int place = 1; place <= WeightAnimation::kPlaces; ++place)
    EXPECT_FALSE(g->Scale()->CardAt(place)->Owner().ActiveSelf()) << place;
  EXPECT_TRUE(face->ActiveInHierarchy());
}

}  // namespace
