// What the four games do to help a child who missed or waits: after a miss
// the word is said again while the right card is shown (the drag game buzzes
// as the card flies home first); a child who has not touched the screen for
// 8 s hears the word again, and from the second time on the right card
// wiggles where the pace of play gives hints. Played on the shipped scenes
// with the kx1 book.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/Sound.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "game/BaseGame.h"
#include "game/CardHolder.h"
#include "game/Speaker.h"
#include "minigames/DragAndDropGame.h"
#include "minigames/ReviewGame.h"
#include "minigames/TapGame.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/Pace.h"
#include "tests/fixtures/harness/GameHarness.h"
#include "tests/game/GameStateProbe.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;
using Robot = ZB_AnimatedCharacter2020;

// A game of kx1: its first unit of the type, and the scene it plays in.
struct Played {
  const char* name;
  int unit;
  int type;
};
constexpr Played kSingleTap{"single tap", 1, 1};
constexpr Played kDrag{"drag and drop", 2, 2};
constexpr Played kDoubleTap{"double tap", 3, 3};
constexpr Played kReview{"review", 4, 4};
constexpr const char* kDropSquare = "Canvas/ScaleArea/CardDrop";

HarnessOptions Kx1(Pace pace) {
  HarnessOptions options;
  options.book = "kx1";
  options.content = WW_STREAMING_ASSETS_DIR;
  options.pace = pace;
  return options;
}

class GameFeedbackTest : public ::testing::Test {
 protected:
  explicit GameFeedbackTest(Pace pace = Pace::Book) : game(Kx1(pace)) {}

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneDone());
    UserData& record = *UserDataManager::Instance()->currentUser;
    std::fill(record.tutorialStatus->begin(), record.tutorialStatus->end(), 1);
  }

  ::testing::AssertionResult SceneDone() {
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  ::testing::AssertionResult Open(const Played& p) {
    GameManager& manager = *GameManager::Instance();
    UserData& record = *UserDataManager::Instance()->currentUser;
    record.currentUnit = p.unit;
    record.currentStage = 1;
    manager.selectedUnit = p.unit;
    manager.selectedDifficulty = 1;
    manager.currentUnitType = p.type;
    manager.isReloading = false;
    const auto scene = static_cast<Scenes>(static_cast<int>(Scenes::game1) + p.type - 1);
    const std::string name = WindowManager::SceneName(static_cast<std::int32_t>(scene));
    // The same game may be open already: its new load is waited for.
    const std::string loaded = "Valid path found!" + name + ".scene.json";
    const int loads = Count(loaded);
    WindowManager::ChangeScene(scene);
    if (auto r = game.WaitUntil([&] { return Count(loaded) > loads; }, "the scene's load"); !r)
      return r;
    if (auto r = game.WaitForScene(name); !r) return r;
    if (auto r = SceneDone(); !r) return r;
    if (!G()) return ::testing::AssertionFailure() << "no game controller";
    return ::testing::AssertionSuccess();
  }

  BaseGame* G() const {
    engine::SceneObject* object = game.Find("Controller");
    return object ? object->GetComponent<BaseGame>() : nullptr;
  }

  // A word waits for the child: asked, and the game's taps on.
  ::testing::AssertionResult Asked() {
    return game.WaitUntil(
        [this] {
          const BaseGame* g = G();
          return g && g->IsRunning() && g->CurrentCard() &&
                 WindowManager::Instance()->gameInteractionEnabled;
        },
        "a word asked", 40);
  }

  int Count(const std::string& line) const {
    const std::vector<std::string> lines = game.LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  CardHolder* RightHolder() const {
    const auto& card = G()->CurrentCard();
    if (!card) return nullptr;
    if (CardHolder* h = card->characterHoldingThis.Get()) return h;
    return card->cardHoldingThis.Get();
  }
  Robot* RightRobot() const { return dynamic_cast<Robot*>(RightHolder()); }
  Robot* WrongRobot() const {
    std::vector<engine::Handle<Robot>> robots;
    if (auto* t = dynamic_cast<TapGame*>(G())) robots = t->Characters();
    if (auto* r = dynamic_cast<ReviewGame*>(G())) robots = r->CharactersInScene();
    for (const auto& h : robots)
      if (h.Get() && h.Get() != RightRobot() && h->Owner().ActiveInHierarchy()) return h.Get();
    return nullptr;
  }

  // A tap as the robot's touch dispatcher posts it (a review robot may be
  // riding off the screen's edge).
  void TapRobot(Robot* robot) {
    ASSERT_NE(robot, nullptr);
    game.App().GetNotifications().Post(robot->Owner(), "OnCharacterTap");
  }

  bool BubbleOpen() const {
    const Speaker* speaker = G()->speakerScript.Get();
    return speaker && speaker->textBase && speaker->textBase->ActiveSelf();
  }

  int SoundsNamed(const std::string& name) const {
    const AudioManager* audio = AudioManager::Main();
    if (!audio) return 0;
    return static_cast<int>(
        std::count_if(audio->sounds.begin(), audio->sounds.end(),
                      [&](const auto& s) { return s && s->clip && s->clip->Name() == name; }));
  }

  GameHarness game;
};

// After a wrong answer the word comes again while the right robot whistles,
// so the child hears which picture it was; the answer still counts as a miss.
TEST_F(GameFeedbackTest, AMissSaysTheWordAgainWhileTheRightRobotWhistles) {
  for (const Played& p : {kSingleTap, kDoubleTap, kReview}) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(Open(p));
    ASSERT_TRUE(Asked());
    const std::string word = G()->CurrentCard()->key;
    Robot* right = RightRobot();
    Robot* wrong = WrongRobot();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(wrong, nullptr);
    const int before = Count("Repeating " + word);
    EXPECT_FALSE(BubbleOpen());
    if (p.type == kDoubleTap.type) {
      TapRobot(wrong);  // the first tap turns the card up
      ASSERT_TRUE(Asked());
    }
    TapRobot(wrong);
    EXPECT_TRUE(G()->MistakeIsMade());
    EXPECT_EQ(Count("Repeating " + word), before) << "not before the right robot shows itself";
    ASSERT_TRUE(game.WaitUntil([&] { return right->namedAnimPlaying.starts_with("whistle"); },
                               "the right robot's whistle", 5));
    EXPECT_EQ(Count("Repeating " + word), before + 1);
    EXPECT_TRUE(BubbleOpen()) << "the speaker shows the word as when tapped";
    EXPECT_EQ(G()->CurrentScore(), 0);
  }
}

// A wrong card let go on the scale buzzes as it flies home and the word
// follows once it is there; a right card let go elsewhere is no miss and
// says nothing more.
TEST_F(GameFeedbackTest, AWrongDropBuzzesAsTheCardFliesHomeAndThenTheWordComes) {
  ASSERT_TRUE(Open(kDrag));
  auto* g = dynamic_cast<DragAndDropGame*>(G());
  ASSERT_NE(g, nullptr);
  struct Case {
    const char* what;
    bool right;
    bool onScale;
    bool buzz;
  };
  for (const Case& c : {Case{"a wrong card on the scale", false, true, true},
                        Case{"the right card beside the scale", true, false, false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Asked());
    const std::string word = g->CurrentCard()->key;
    DraggingCard* card = nullptr;
    for (const auto& h : g->allCardsInShelf)
      if (h.Get() && h->Owner().ActiveInHierarchy() &&
          (g->CurrentCard()->cardHoldingThis.Get() == h.Get()) == c.right)
        card = h.Get();
    ASSERT_NE(card, nullptr);
    GameStateProbe::MistakeIsMade(*g) = false;
    const int buzzes = SoundsNamed("wrong");
    const int repeats = Count("Repeating " + word);
    const engine::Vector3 from = card->Owner().GetTransform().Position();
    const engine::Vector3 square = game.Find(kDropSquare)->GetTransform().Position();
    const engine::Vector2 to =
        c.onScale ? engine::Vector2{square.x, square.y} : engine::Vector2{0, 300};
    game.PressAt({from.x, from.y});
    game.MoveTo({0, 0});
    game.MoveTo(to);
    game.ReleaseAt(to);
    EXPECT_EQ(SoundsNamed("wrong"), buzzes + (c.buzz ? 1 : 0));
    game.Seconds(DragAndDropGame::kReturnTime);
    EXPECT_EQ(Count("Repeating " + word), repeats) << "the word waits for the buzz";
    game.Seconds(DragAndDropGame::kWrongWordDelay);
    EXPECT_EQ(Count("Repeating " + word), repeats + (c.buzz ? 1 : 0));
    EXPECT_EQ(g->MistakeIsMade(), c.buzz);
    EXPECT_EQ(g->CurrentCard()->key, word) << "the same word waits";
  }
}

// The reminders at each pace of play.
class GameReminderTest : public GameFeedbackTest, public ::testing::WithParamInterface<Pace> {
 protected:
  GameReminderTest() : GameFeedbackTest(GetParam()) {}
};

// A child who does not touch the screen for 8 s hears the word again, every
// 8 s; from the second reminder on the right card wiggles, only where the
// pace of play gives hints (adaptive, untimed), and it comes back to rest
// exactly. A touch starts the count again, and a new word the reminders.
TEST_P(GameReminderTest, AQuietChildHearsTheWordAgainAndTheRightCardWigglesWhereThePaceHints) {
  const bool hints = GetParam() != Pace::Book;
  for (const Played& p : {kSingleTap, kDrag, kDoubleTap}) {
    {
      SCOPED_TRACE(p.name);
      ASSERT_TRUE(Open(p));
      ASSERT_TRUE(Asked());
      const std::string word = G()->CurrentCard()->key;
      CardHolder* right = RightHolder();
      ASSERT_NE(right, nullptr);
      const engine::Vector3 rest = right->Owner().GetTransform().LocalEulerAngles();
      const int said = Count("Repeating " + word);
      game.Seconds(BaseGame::kReminderAfter - 0.5);
      EXPECT_EQ(G()->RemindersForThisWord(), 0);
      // A touch on nothing in particular: the count starts again.
      game.PressAt({-900, -500});
      game.ReleaseAt({-900, -500});
      game.Seconds(BaseGame::kReminderAfter - 0.5);
      EXPECT_EQ(G()->RemindersForThisWord(), 0) << "a touch starts the quiet again";
      game.Seconds(0.6);
      EXPECT_EQ(G()->RemindersForThisWord(), 1);
      EXPECT_EQ(Count("Repeating " + word), said + 1);
      EXPECT_TRUE(BubbleOpen());
      EXPECT_FALSE(right->IsWiggling()) << "the first reminder only speaks";
      game.Seconds(BaseGame::kReminderAfter);
      EXPECT_EQ(G()->RemindersForThisWord(), 2);
      EXPECT_EQ(Count("Repeating " + word), said + 2);
      EXPECT_EQ(right->IsWiggling(), hints);
      if (hints) {
        game.Seconds(CardHolder::kWiggleSeconds / 4);
        EXPECT_NE(right->Owner().GetTransform().LocalEulerAngles().z, rest.z) << "mid-wiggle";
      }
      game.Seconds(CardHolder::kWiggleSeconds);
      EXPECT_FALSE(right->IsWiggling());
      EXPECT_FLOAT_EQ(right->Owner().GetTransform().LocalEulerAngles().z, rest.z);
      // Nothing was answered: the word, the score and the miss are as before.
      EXPECT_EQ(G()->CurrentCard()->key, word);
      EXPECT_EQ(G()->CurrentScore(), 0);
      EXPECT_FALSE(G()->MistakeIsMade());
      if (Robot* robot = RightRobot()) {
        if (p.type == kDoubleTap.type) {
          TapRobot(robot);
          ASSERT_TRUE(Asked());
        }
        TapRobot(robot);
        ASSERT_TRUE(game.WaitUntil([&] { return G()->CurrentScore() > 0; }, "the right answer"));
        ASSERT_TRUE(Asked());
        EXPECT_EQ(G()->RemindersForThisWord(), 0) << "a new word, no reminder yet";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPace, GameReminderTest,
                         ::testing::Values(Pace::Book, Pace::Adaptive, Pace::Untimed),
                         [](const ::testing::TestParamInfo<Pace>& info) {
                           return std::string(PaceName(info.param));
                         });

}  // namespace
