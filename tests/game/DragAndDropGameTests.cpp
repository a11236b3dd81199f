// The drag-and-drop game in its shipped scene, played with the kx1 book by
// real drags: right cards onto the scale's free place, wrong cards and cards
// let go elsewhere flying back, drags the game does not take, pauses, time
// running out while a card is held, a replay, the three stages played through
// with the save file read back, and pictures of each stage to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/GameEndPopup.h"
#include "game/Timer.h"
#include "minigames/CardDropSlot.h"
#include "minigames/DragAndDropGame.h"
#include "minigames/DraggingCard.h"
#include "minigames/WeightAnimation.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"
#include "tests/game/GameStateProbe.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;

constexpr const char* kPauseButton = "Canvas/PauseButton";
constexpr const char* kPausePopup = "PauseCanvas/PausePopup";
constexpr const char* kEndPopup = "GameEndPopup/Popup";
constexpr const char* kClearPopup = "StageClearPopup/Popup";
constexpr const char* kTarget = "Canvas/ScaleArea/CardDrop";
constexpr int kDragUnit = 2;  // kx1's unit of the drag-and-drop game

HarnessOptions Kx1(const std::string& content = WW_STREAMING_ASSETS_DIR) {
  HarnessOptions options;
  options.book = "kx1";
  options.content = content;
  return options;
}

std::string ShelfPath(int i) {
  return "Canvas/Shelf/Slot" + std::to_string(i + 1) + "/Card" + std::to_string(i + 1);
}

class DragGameTest : public ::testing::Test {
 protected:
  explicit DragGameTest(const std::string& content = WW_STREAMING_ASSETS_DIR)
      : game(Kx1(content)) {}

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Record(), nullptr);
    std::fill(Record()->tutorialStatus->begin(), Record()->tutorialStatus->end(), 1);
  }

  static GameManager& Manager() { return *GameManager::Instance(); }
  static WindowManager& Windows() { return *WindowManager::Instance(); }
  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }
  // The save file as it is on disk now.
  static UserData Saved() { return game::test::GameHarness::Saved(); }

  ::testing::AssertionResult SceneChangeDone() {
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  // The map's way into the game at `stage`.
  ::testing::AssertionResult Open(int stage) {
    Record()->currentUnit = kDragUnit;
    Record()->currentStage = stage;
    Manager().selectedUnit = kDragUnit;
    Manager().selectedDifficulty = stage;
    Manager().currentUnitType = 2;
    Manager().isReloading = false;
    WindowManager::ChangeScene(Scenes::game2);
    if (auto r = game.WaitForScene("DragAndDropGame"); !r) return r;
    return SceneChangeDone();
  }

  DragAndDropGame* G() const {
    engine::SceneObject* object = game.Find("Controller");
    return object ? object->GetComponent<DragAndDropGame>() : nullptr;
  }
  // By the game's own list: a lifted card is not at its shelf path.
  DraggingCard* Shelf(int i) const {
    return G()->allCardsInShelf.at(static_cast<std::size_t>(i)).Get();
  }
  WeightAnimation* Scale() const { return G() ? G()->Scale() : nullptr; }
  bool Shown(const std::string& path) const {
    const engine::SceneObject* object = game.Find(path);
    return object && object->ActiveInHierarchy();
  }

  // A word asked and the taps on: a child may drag now.
  ::testing::AssertionResult Asked(double timeout = 10) {
    return game.WaitUntil(
        [this] {
          const DragAndDropGame* g = G();
          return g && g->IsRunning() && g->CurrentCard() && !g->AwaitingScale() &&
                 !g->CardDragged() && Windows().gameInteractionEnabled;
        },
        "a word asked", timeout);
  }

  // The shelf card that shows the asked word's picture, and one that does not.
  int RightCard() const {
    for (int i = 0; i < G()->DisplayNum(); ++i)
      if (G()->CurrentCard()->cardHoldingThis.Get() == Shelf(i)) return i;
    return -1;
  }
  int WrongCard() const {
    for (int i = 0; i < G()->DisplayNum(); ++i)
      if (G()->CurrentCard()->cardHoldingThis.Get() != Shelf(i) && Shown(ShelfPath(i))) return i;
    return -1;
  }

  std::string LastSaid() const {
    const std::vector<std::string> lines = game.LogLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      const std::size_t at = it->find("Saying ");
      if (at != std::string::npos) return it->substr(at + 7);
    }
    return "";
  }

  // A right drop by a real drag, up to the next word; the place it filled.
  int DropRight() {
    EXPECT_TRUE(Asked());
    const int place = G()->EmptyCardPointer();
    const int card = RightCard();
    EXPECT_GE(card, 0);
    if (card < 0) return place;
    EXPECT_EQ(LastSaid(), G()->CurrentCard()->key);
    EXPECT_TRUE(game.Drag(ShelfPath(card) + "/Face", kTarget));
    return place;
  }

  // Right drops until the game is won and has ended; how many.
  int PlayToTheEnd() {
    int drops = 0;
    while (!G()->GameWon() && drops < 40) {
      DropRight();
      if (::testing::Test::HasFailure()) return drops;
      ++drops;
      game.Frames(2);
    }
    EXPECT_TRUE(game.WaitUntil([this] { return G()->HasEnded(); }, "the end after the target", 5));
    return drops;
  }

  engine::Vector2 CanvasPointOf(const std::string& path) const {
    const engine::Vector3 p = game.Find(path)->GetTransform().Position();
    return {p.x, p.y};
  }

  void TapPopupButton(const std::string& popup, const char* button) {
    ASSERT_TRUE(game.WaitForObject(popup));
    game.Seconds(1);
    ASSERT_TRUE(game.Tap(popup + "/Buttons/" + button));
  }

  int Loads(const std::string& scene) const {
    const std::vector<std::string> lines = game.LogLines();
    return static_cast<int>(
        std::count(lines.begin(), lines.end(), "Valid path found!" + scene + ".scene.json"));
  }

  void ArriveAgain(int before) {
    ASSERT_TRUE(game.WaitUntil([&] { return Loads("DragAndDropGame") > before; }, "the reload", 3));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_TRUE(game.WaitForScene("DragAndDropGame"));
    ASSERT_TRUE(game.WaitUntil([this] { return G() && !G()->HasEnded(); }, "the new game", 1));
  }

  void ExpectNoErrors() const {
    for (const std::string& line : game.LogLines(engine::LogLevel::Error))
      if (line.find("\"LevelSelection\"") == std::string::npos) ADD_FAILURE() << line;
  }

  GameHarness game;
};

// ---------------------------------------------------------------- play

// Five right cards fill places 1 to 5, each with its own add animation and two
// points; the fifth's end empties the scale and the sixth goes to place 1.
TEST_F(DragGameTest, RightCardsFillTheFivePlacesInTurnAndTheSixthStartsAgain) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(Asked());
  DragAndDropGame* g = G();
  EXPECT_EQ(g->DisplayNum(), 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(ShelfPath(i)), i < 3) << i;
  for (int drop = 1; drop <= 6; ++drop) {
    SCOPED_TRACE("drop " + std::to_string(drop));
    ASSERT_TRUE(Asked());
    const int expected = drop == 6 ? 1 : drop;
    // The target waits at the free place.
    const engine::Vector3 at = game.Find(kTarget)->GetTransform().LocalPosition();
    EXPECT_FLOAT_EQ(at.x, g->dropPositions[static_cast<std::size_t>(expected - 1)].x);
    EXPECT_FLOAT_EQ(at.y, g->dropPositions[static_cast<std::size_t>(expected - 1)].y);
    const int score = g->CurrentScore();
    const auto answered = g->CurrentCard();
    const int card = RightCard();
    const int place = DropRight();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(place, expected);
    EXPECT_TRUE(g->AwaitingScale());
    EXPECT_EQ(g->CurrentScore(), score + 2) << "every right drop scores two";
    EXPECT_EQ(Scale()->namedAnimPlaying, "add" + std::to_string(place));
    EXPECT_TRUE(Scale()->CardAt(place)->Owner().ActiveSelf());
    EXPECT_EQ(Scale()->CardAt(place)->sprite, answered->cardSprite);
    EXPECT_FALSE(Shown(ShelfPath(card))) << "the right card left the shelf";
    EXPECT_FALSE(Windows().gameInteractionEnabled);
    ASSERT_TRUE(Asked());
    EXPECT_TRUE(game.LogContains("add" + std::to_string(place) + " just ended!"));
    EXPECT_EQ(g->EmptyCardPointer(), place == 5 ? 1 : place + 1);
    EXPECT_TRUE(Shown(ShelfPath(card))) << "the shelf place got a new card";
    EXPECT_NE(Shelf(card)->innerCardImage->sprite, nullptr);
    EXPECT_EQ(g->CardsOnScreen().size(), 3u);
    EXPECT_EQ(std::count(g->CardsInWeigh().begin(), g->CardsInWeigh().end(), answered), 1);
    if (place == 5) {
      for (int p = 1; p <= 5; ++p) EXPECT_FALSE(Scale()->CardAt(p)->Owner().ActiveSelf()) << p;
      EXPECT_EQ(g->CardsInWeigh().size(), 1u) << "the fifth card opens the new round";
    }
  }
  EXPECT_EQ(g->ConsecutiveHit(), 6);
  EXPECT_FALSE(g->MistakeIsMade());
  ExpectNoErrors();
}

// A card whose picture is not in the book cannot be found on the shelf: the
// game deals the cards it can show, says so in the log, and every word it
// asks is one the child sees.
TEST_F(DragGameTest, ACardWithoutItsPictureIsNotDealtAndTheOthersArePlayed) {
  std::vector<std::string> lines = Manager().LevelData();
  std::string& line = lines[kDragUnit];
  line = line.substr(0, line.rfind(',') + 1) + "nopicture;apple;banana;grapes;carrot;bread";
  Manager().SetLevelData(std::move(lines));
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(Asked());
  EXPECT_TRUE(game.LogContains("No picture for card nopicture"));
  EXPECT_TRUE(game.LogContains("The card nopicture has no picture and is not dealt"));
  DragAndDropGame* g = G();
  for (int drop = 1; drop <= 6; ++drop) {
    SCOPED_TRACE("drop " + std::to_string(drop));
    ASSERT_TRUE(Asked());
    for (const auto& card : g->CardsOnScreen()) EXPECT_NE(card->key, "nopicture");
    EXPECT_NE(g->CurrentCard()->cardSprite, nullptr);
    const int score = g->CurrentScore();
    DropRight();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(g->CurrentScore(), score + 2);
  }
}

// A wrong card, and the right card let go beside the target: both fly back
// to their shelf places in 0.3 s, the word stays, and only the wrong card
// counts as a mistake.
TEST_F(DragGameTest, AWrongCardOrOneLetGoElsewhereFliesBackAndTheWordStays) {
  ASSERT_TRUE(Open(1));
  std::vector<AnsweredWord> answers;
  GameRuntime::Answered().Listen([&](const AnsweredWord& a) { answers.push_back(a); });
  double missAt = 0;
  struct Case {
    const char* what;
    bool right;
    bool onTarget;
    bool mistake;
  };
  for (const Case& c : {Case{"wrong card on the scale", false, true, true},
                        Case{"right card beside the scale", true, false, false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Asked());
    DragAndDropGame* g = G();
    GameStateProbe::MistakeIsMade(*g) = false;
    const auto word = g->CurrentCard();
    const int score = g->CurrentScore();
    const int card = c.right ? RightCard() : WrongCard();
    ASSERT_GE(card, 0);
    engine::SceneObject& object = Shelf(card)->Owner();
    engine::SceneObject* slot = object.Parent();
    const engine::Vector3 home = object.GetTransform().Position();
    const engine::Vector2 to = c.onTarget ? CanvasPointOf(kTarget) : engine::Vector2{0, 300};
    if (c.mistake) game.Seconds(1.5);  // the child looks a while first
    game.PressAt(CanvasPointOf(ShelfPath(card) + "/Face"));
    game.MoveTo({-100, 100});
    // Held: on the drag canvas, the other cards locked, the placeholder shown.
    EXPECT_TRUE(g->IsDragging());
    EXPECT_EQ(object.Parent(), &Shelf(card)->myCanvas->Owner());
    EXPECT_NEAR(object.GetTransform().Position().x, -100, 1) << "the card follows the finger";
    for (int i = 0; i < g->DisplayNum(); ++i) EXPECT_EQ(Shelf(i)->isDragDisabled, i != card);
    EXPECT_EQ(Scale()->CardAt(g->EmptyCardPointer())->sprite, Scale()->cardBrokenFrame);
    game.MoveTo(to);
    game.ReleaseAt(to);
    if (c.mistake) missAt = game.App().GetClock().Time();
    EXPECT_EQ(g->MistakeIsMade(), c.mistake);
    EXPECT_EQ(g->CurrentScore(), score);
    EXPECT_FALSE(Scale()->CardAt(g->EmptyCardPointer())->Owner().ActiveSelf())
        << "the placeholder stays after the drag";
    game.Seconds(0.15);
    EXPECT_NE(object.Parent(), slot) << "still flying";
    game.Seconds(0.25);
    EXPECT_EQ(object.Parent(), slot);
    game.Frames(2);
    EXPECT_NEAR(object.GetTransform().Position().x, home.x, 1);
    EXPECT_NEAR(object.GetTransform().Position().y, home.y, 1);
    ASSERT_TRUE(Asked(0.5));
    EXPECT_EQ(g->CurrentCard(), word) << "the same word is asked";
    for (int i = 0; i < g->DisplayNum(); ++i) EXPECT_FALSE(Shelf(i)->isDragDisabled);
    EXPECT_TRUE(Shown(ShelfPath(card)));
  }
  // The right card on the scale still counts afterwards.
  const int score = G()->CurrentScore();
  game.Seconds(2);
  DropRight();
  EXPECT_EQ(G()->CurrentScore(), score + 2);
  ExpectNoErrors();
  // The miss is an answer, the card let go beside the scale is none; the
  // right answer is timed from the miss, not from when the word was first asked.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].right);
  EXPECT_TRUE(answers[1].right);
  EXPECT_EQ(answers[1].wordKey, answers[0].wordKey);
  EXPECT_NEAR(answers[1].seconds, game.App().GetClock().Time() - missAt, 0.5);
}

// The scale takes a card let go anywhere over the pan and the places on it,
// as the child sees them, not only over the square at the free place: just
// inside each edge the right card is taken, just beyond it the card flies back.
TEST_F(DragGameTest, TheRightCardLetGoAnywhereOverThePanIsTakenAndBeyondItFliesBack) {
  ASSERT_TRUE(Open(1));
  // The pan's picture and the highest place's frame (at its place's size),
  // where they stand now: the pan sinks a little with each card.
  const auto edges = [this] {
    const engine::SpriteRenderer* pan = Scale()->tray.Get();
    const engine::SpriteRenderer* frame = Scale()->FrameAt(4);
    const engine::Vector3 at = pan->Owner().GetTransform().Position();
    const engine::Vector2 size = pan->sprite->Size();
    const engine::Vector3 top = frame->Owner().GetTransform().Position();
    const float frameHalf =
        frame->sprite->Size().y * frame->Owner().Parent()->GetTransform().LossyScale().y / 2;
    struct Edges {
      float left, right, bottom, top, middleX, middleY;
    };
    return Edges{
        at.x - size.x / 2, at.x + size.x / 2, at.y - size.y / 2, top.y + frameHalf, at.x, at.y};
  };
  struct Case {
    const char* where;
    float dx, dy;  // from the edge named, in canvas units
    int edge;      // 0 the drop square's right side, 1 left, 2 right, 3 bottom, 4 top
    bool taken;
  };
  for (const Case& c :
       {Case{"8 px right of the square at place 1", 8, 0, 0, true},
        Case{"inside the pan's left end", 6, 0, 1, true},
        Case{"beyond the pan's left end", -10, 0, 1, false},
        Case{"inside the pan's right end", -6, 0, 2, true},
        Case{"beyond the pan's right end", 10, 0, 2, false},
        Case{"on the pan's bottom rim", 0, 6, 3, true}, Case{"below the pan", 0, -10, 3, false},
        Case{"at the top of the highest place", 0, -6, 4, true},
        Case{"above the highest place", 0, 10, 4, false}}) {
    SCOPED_TRACE(c.where);
    ASSERT_TRUE(Asked());
    DragAndDropGame* g = G();
    const auto e = edges();
    const engine::Vector3 square = game.Find(kTarget)->GetTransform().Position();
    const float squareRight = square.x + game.Find(kTarget)->GetRectTransform()->Size().x / 2;
    engine::Vector2 to{};
    switch (c.edge) {
      case 0: to = {squareRight + c.dx, square.y}; break;
      case 1: to = {e.left + c.dx, e.middleY}; break;
      case 2: to = {e.right + c.dx, e.middleY}; break;
      case 3: to = {e.middleX, e.bottom + c.dy}; break;
      default: to = {e.middleX, e.top + c.dy}; break;
    }
    const int score = g->CurrentScore();
    const int place = g->EmptyCardPointer();
    const int card = RightCard();
    ASSERT_GE(card, 0);
    game.PressAt(CanvasPointOf(ShelfPath(card) + "/Face"));
    game.MoveTo({0, 0});
    game.MoveTo(to);
    game.ReleaseAt(to);
    EXPECT_EQ(g->CurrentScore(), c.taken ? score + 2 : score);
    EXPECT_EQ(g->AwaitingScale(), c.taken);
    if (c.taken) {
      EXPECT_EQ(Scale()->namedAnimPlaying, "add" + std::to_string(place));
    }
    EXPECT_FALSE(g->MistakeIsMade()) << "the right card is never a mistake";
    game.Seconds(0.5);
  }
  ExpectNoErrors();
}

// Drags the game does not take: while the add animation plays (taps off), a
// card is not lifted and nothing scores; a locked card posts nothing.
TEST_F(DragGameTest, CardsCannotBeDraggedWhileTheGameDoesNotTakeThem) {
  ASSERT_TRUE(Open(1));
  DropRight();
  DragAndDropGame* g = G();
  ASSERT_TRUE(g->AwaitingScale());
  const int score = g->CurrentScore();
  const int card = WrongCard();
  ASSERT_GE(card, 0);
  engine::SceneObject* slot = Shelf(card)->Owner().Parent();
  ASSERT_TRUE(game.Drag(ShelfPath(card) + "/Face", kTarget));
  EXPECT_EQ(Shelf(card)->Owner().Parent(), slot);
  EXPECT_FALSE(Shelf(card)->isTheMovingCard);
  EXPECT_FALSE(g->IsDragging());
  EXPECT_EQ(g->CurrentScore(), score);
  EXPECT_FALSE(g->MistakeIsMade());
  // While one card is held, another is locked: its drag calls change nothing.
  ASSERT_TRUE(Asked());
  const int held = RightCard();
  const int other = WrongCard();
  game.PressAt(CanvasPointOf(ShelfPath(held) + "/Face"));
  game.MoveTo({-200, 0});
  ASSERT_TRUE(Shelf(other)->isDragDisabled);
  engine::PointerEventData data;
  Shelf(other)->OnBeginDrag(data);
  Shelf(other)->OnEndDrag(data);
  EXPECT_FALSE(Shelf(other)->isTheMovingCard);
  EXPECT_EQ(g->CardDragged(), &Shelf(held)->Owner());
  EXPECT_TRUE(g->IsDragging());
  game.ReleaseAt({-200, 0});
  ASSERT_TRUE(Asked(1));
}

// A drop counts only for the card in play, once: a drop or a drag end with
// no card lifted is ignored, and a second drop during the add animation
// neither scores nor restarts the animation nor touches the card lists.
TEST_F(DragGameTest, OnlyTheDragInPlayCountsAndOnlyOnce) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(Asked());
  DragAndDropGame* g = G();
  auto* slot = game.Find(kTarget)->GetComponent<CardDropSlot>();
  engine::PointerEventData nothing;
  const auto state = [g] {
    return std::make_tuple(g->CurrentScore(), g->MistakeIsMade(), g->EmptyCardPointer(),
                           g->CardsOnScreen(), g->CardsInWeigh(), g->CardsOnDeck());
  };
  const auto before = state();
  slot->OnDrop(nothing);
  Shelf(0)->OnEndDrag(nothing);
  EXPECT_EQ(state(), before) << "a drop or drag end with no card lifted";
  EXPECT_TRUE(Windows().gameInteractionEnabled) << "the taps stay on";

  DropRight();
  ASSERT_TRUE(g->AwaitingScale());
  const auto during = state();
  const std::string playing = Scale()->namedAnimPlaying;
  engine::PointerEventData other;
  other.dragObject = engine::Handle<engine::SceneObject>(&Shelf(WrongCard())->Owner());
  slot->OnDrop(other);
  slot->OnDrop(nothing);
  EXPECT_EQ(state(), during) << "a second drop during the add animation";
  EXPECT_EQ(Scale()->namedAnimPlaying, playing);
  ASSERT_TRUE(Asked());
  EXPECT_EQ(g->EmptyCardPointer(), 2);
  EXPECT_EQ(g->CardsInWeigh().size(), 1u);

  // A drag the pause released, its finger lifted on the scale after the resume.
  const int card = RightCard();
  game.PressAt(CanvasPointOf(ShelfPath(card) + "/Face"));
  game.MoveTo(CanvasPointOf(kTarget));
  ASSERT_TRUE(g->IsDragging());
  g->PauseGame();
  EXPECT_FALSE(g->IsDragging());
  EXPECT_EQ(Shelf(card)->Owner().Parent(), Shelf(card)->shelf.Get()) << "put back at once";
  g->OnResumeGame();
  game.Seconds(0.8);
  const auto resumed = state();
  game.ReleaseAt(CanvasPointOf(kTarget));
  EXPECT_EQ(state(), resumed) << "the late release";
  ASSERT_TRUE(Asked(1));
}

// Only the report of the current place's animation moves the scale on.
TEST_F(DragGameTest, OnlyTheCurrentPlacesReportMovesTheScaleOn) {
  ASSERT_TRUE(Open(1));
  DropRight();
  DragAndDropGame* g = G();
  ASSERT_TRUE(g->AwaitingScale());
  engine::NotificationCenter& notes = game.App().GetNotifications();
  for (const char* anim : {"", "idle", "add2", "add5", "add10"}) {
    notes.Post(Scale(), "OnWeightAnimEnd", engine::NotificationData{{"anim", anim}});
    EXPECT_EQ(g->EmptyCardPointer(), 1) << anim;
    EXPECT_TRUE(g->AwaitingScale()) << anim;
  }
  ASSERT_TRUE(Asked());
  EXPECT_EQ(g->EmptyCardPointer(), 2);
  // A late repeat of the same report once the next word is asked changes nothing.
  notes.Post(Scale(), "OnWeightAnimEnd", engine::NotificationData{{"anim", "add1"}});
  notes.Post(Scale(), "OnWeightAnimEnd", engine::NotificationData{{"anim", "add2"}});
  EXPECT_EQ(g->EmptyCardPointer(), 2);
}

// ---------------------------------------------------------------- interruptions

// A card flying back when the pause (or the end) opens gives no taps back to
// the game when it lands; the resume gives them back and asks on.
TEST_F(DragGameTest, AReturnThatLandsAfterThePauseOrTheEndRestoresNothing) {
  ASSERT_TRUE(Open(2));
  for (const bool end : {false, true}) {
    SCOPED_TRACE(end ? "the end" : "the pause");
    ASSERT_TRUE(Asked());
    DragAndDropGame* g = G();
    const int card = WrongCard();
    ASSERT_TRUE(game.Drag(ShelfPath(card) + "/Face", kTarget));
    ASSERT_FALSE(Windows().gameInteractionEnabled);
    if (end)
      g->OnTimerUp();
    else
      ASSERT_TRUE(game.Tap(kPauseButton));
    ASSERT_FALSE(g->IsRunning());
    ASSERT_TRUE(Windows().gamePopupInteractionEnabled);
    game.Seconds(0.5);  // the card has landed
    EXPECT_EQ(Shelf(card)->Owner().Parent(), Shelf(card)->shelf.Get());
    EXPECT_FALSE(Windows().gameInteractionEnabled);
    EXPECT_FALSE(Windows().gameUIInteractionEnabled);
    EXPECT_TRUE(Windows().gamePopupInteractionEnabled);
    if (end) {
      EXPECT_TRUE(g->HasEnded());
      break;
    }
    ASSERT_TRUE(game.WaitForObject(kPausePopup));
    game.Seconds(0.6);
    ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
    ASSERT_TRUE(Asked(2));
    for (int i = 0; i < g->DisplayNum(); ++i) EXPECT_FALSE(Shelf(i)->isDragDisabled);
  }
}

// A pause during the add animation holds the next word back until the resume.
TEST_F(DragGameTest, APauseDuringTheAddHoldsTheNextWordBack) {
  ASSERT_TRUE(Open(1));
  DropRight();
  DragAndDropGame* g = G();
  ASSERT_TRUE(g->AwaitingScale());
  const auto answered = g->CurrentCard();
  ASSERT_TRUE(game.Tap(kPauseButton));
  ASSERT_TRUE(g->IsPaused());
  game.Seconds(2);
  EXPECT_TRUE(game.LogContains("add1 just ended!"));
  EXPECT_EQ(g->EmptyCardPointer(), 2);
  EXPECT_EQ(g->CurrentCard(), answered) << "no word asked while paused";
  EXPECT_FALSE(Windows().gameInteractionEnabled);
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
  ASSERT_TRUE(Asked(2));
  EXPECT_EQ(g->EmptyCardPointer(), 2);
  EXPECT_EQ(std::count(g->CardsInWeigh().begin(), g->CardsInWeigh().end(), answered), 1);
  EXPECT_EQ(g->CardsOnScreen().size(), 3u);
}

// Time runs out while a card is held over the scale: it goes back at once,
// the placeholder goes with it, and the late release counts nothing.
TEST_F(DragGameTest, TimeRunningOutMidDragPutsTheCardAndThePlaceholderAway) {
  ASSERT_TRUE(Open(2));
  ASSERT_TRUE(Asked());
  DragAndDropGame* g = G();
  EXPECT_EQ(g->DisplayNum(), 4);
  const int card = RightCard();
  game.PressAt(CanvasPointOf(ShelfPath(card) + "/Face"));
  game.MoveTo(CanvasPointOf(kTarget));
  const int place = g->EmptyCardPointer();
  ASSERT_TRUE(Scale()->CardAt(place)->Owner().ActiveSelf());
  auto* timer = game.Find("Canvas/Hud/TimerBar")->GetComponent<Timer>();
  timer->elapsedTime = timer->totalTime;
  ASSERT_TRUE(game.WaitUntil([g] { return g->HasEnded(); }, "the bar to run out", 3));
  EXPECT_FALSE(g->IsDragging());
  EXPECT_EQ(Shelf(card)->Owner().Parent(), Shelf(card)->shelf.Get());
  EXPECT_FALSE(Shelf(card)->isTheMovingCard);
  EXPECT_FALSE(Scale()->CardAt(place)->Owner().ActiveSelf()) << "the placeholder stayed";
  const int score = g->CurrentScore();
  game.ReleaseAt(CanvasPointOf(kTarget));
  game.Seconds(1);
  EXPECT_EQ(g->CurrentScore(), score);
  EXPECT_FALSE(Scale()->CardAt(place)->Owner().ActiveSelf());
  EXPECT_TRUE(game.WaitForObject(kEndPopup));
}

// The pause popup's replay opens the stage again, dealt afresh.
TEST_F(DragGameTest, ReplayOpensTheStageAgainWithAnEmptyScale) {
  ASSERT_TRUE(Open(2));
  DropRight();
  ASSERT_TRUE(Asked());
  ASSERT_TRUE(game.Tap(kPauseButton));
  ASSERT_TRUE(game.WaitForObject(kPausePopup));
  game.Seconds(0.6);
  const int loads = Loads("DragAndDropGame");
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ReplayButton"));
  ArriveAgain(loads);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Asked());
  DragAndDropGame* g = G();
  EXPECT_EQ(g->CurrentDifficulty(), 2);
  EXPECT_EQ(g->CurrentScore(), 0);
  EXPECT_EQ(g->EmptyCardPointer(), 1);
  EXPECT_TRUE(g->CardsInWeigh().empty());
  EXPECT_EQ(g->DisplayNum(), 4);
  for (int p = 1; p <= 5; ++p) EXPECT_FALSE(Scale()->CardAt(p)->Owner().ActiveSelf());
  EXPECT_FALSE(Shown(kPausePopup));
  DropRight();
  EXPECT_EQ(G()->CurrentScore(), 2);
}

// Pictures come by the card's key, and one that arrives late reaches the shelf
// card that holds its card now, not one that has moved on to another card.
TEST_F(DragGameTest, PicturesComeByKeyAndALateOneReachesItsShelfCard) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(Asked());
  DragAndDropGame* g = G();
  for (int i = 0; i < g->DisplayNum(); ++i) {
    const auto& card =
        *std::find_if(g->CardsOnScreen().begin(), g->CardsOnScreen().end(),
                      [&](const auto& c) { return c->cardHoldingThis.Get() == Shelf(i); });
    ASSERT_NE(card->cardSprite, nullptr);
    EXPECT_EQ(card->cardSprite->Name(), card->key);
    EXPECT_EQ(Shelf(i)->innerCardImage->sprite, card->cardSprite);
  }
  const auto late =
      engine::Sprite::FromTexture(engine::Texture::Solid(320, 320, 0xff6b6bffu, "late"), "late");
  const int i = WrongCard();
  auto held = *std::find_if(g->CardsOnScreen().begin(), g->CardsOnScreen().end(),
                            [&](const auto& c) { return c->cardHoldingThis.Get() == Shelf(i); });
  held->OnSpriteLoad(late);
  EXPECT_EQ(Shelf(i)->innerCardImage->sprite, late);
  // The answered card has left its shelf card; its late picture stays with it.
  const auto answered = g->CurrentCard();
  const int right = RightCard();
  DropRight();
  ASSERT_TRUE(Asked());
  const auto now = Shelf(right)->innerCardImage->sprite;
  answered->OnSpriteLoad(late);
  EXPECT_EQ(Shelf(right)->innerCardImage->sprite, now);
}

// ---------------------------------------------------------------- the scale's load

// A deal asked for before the scale has come waits for it: no word without a
// scale, and the deal follows as soon as the scale is there. The game is
// built in code beside the running book so the deal can come first.
TEST_F(DragGameTest, TheDealWaitsForAScaleThatHasNotComeYet) {
  Manager().selectedUnit = kDragUnit;
  Manager().selectedDifficulty = 1;
  Manager().currentUnitType = 2;
  Manager().isReloading = true;
  engine::World& world = game.App().GetWorld();
  if (engine::Scene* shown = world.ActiveScene()) world.UnloadScene(*shown);
  game.Frames(1);
  engine::Scene& scene = game.CreateScene("Dealing");
  engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
  auto& drawn = canvas.AddComponent<engine::Canvas>();
  canvas.GetRectTransform()->sizeDelta = {1920, 1080};
  engine::SceneObject& area = canvas.CreateChild("ScaleArea", true);
  engine::SceneObject& target = area.CreateChild("CardDrop", true);
  target.AddComponent<CardDropSlot>();
  std::vector<DraggingCard*> cards;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject& slot = canvas.CreateChild("Slot" + std::to_string(i + 1), true);
    engine::SceneObject& card = slot.CreateChild("Card", true);
    auto& picture = card.AddComponent<engine::Image>();
    auto& dragging = card.AddComponent<DraggingCard>();
    dragging.innerCardImage = engine::Handle<engine::Image>(&picture);
    dragging.myCanvas = engine::Handle<engine::Canvas>(&drawn);
    dragging.shelf = engine::Handle<engine::SceneObject>(&slot);
    cards.push_back(&dragging);
  }
  engine::SceneObject& controller = scene.CreateObject("Controller");
  auto& g = controller.AddComponent<DragAndDropGame>();
  g.canvas = engine::Handle<engine::SceneObject>(&area);
  g.cardDrop = engine::Handle<engine::SceneObject>(&target);
  for (DraggingCard* card : cards) g.allCardsInShelf.emplace_back(card);
  g.dropPositions = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  // At once, while the template is on its way.
  ASSERT_EQ(g.ScaleLoad(), DragAndDropGame::ScaleState::Loading);
  g.StartQuestions();
  EXPECT_TRUE(game.LogContains("Waiting for the weighing scale"));
  EXPECT_FALSE(g.IsRunning());
  EXPECT_EQ(g.CurrentCard(), nullptr);
  ASSERT_TRUE(game.WaitUntil([&] { return g.CurrentCard() != nullptr; }, "the deal", 0.9));
  ASSERT_NE(g.Scale(), nullptr);
  EXPECT_EQ(g.ScaleLoad(), DragAndDropGame::ScaleState::Ready);
  EXPECT_EQ(&g.Scale()->Owner().Parent()->GetTransform(), &area.GetTransform());
  EXPECT_TRUE(g.IsRunning());
  EXPECT_EQ(g.CardsOnScreen().size(), 3u);
  for (DraggingCard* card : cards) EXPECT_TRUE(card->Owner().ActiveSelf());
  EXPECT_FLOAT_EQ(target.GetTransform().LocalPosition().x, 1);
}

// A copy of the built bundles whose scale template is missing.
class DragGameWithoutScale : public DragGameTest {
 protected:
  DragGameWithoutScale() : DragGameTest(Copy()) {}
  ~DragGameWithoutScale() override { std::filesystem::remove_all(folder_); }

  static std::string Copy() {
    const auto folder = std::filesystem::temp_directory_path() / "wordworks-noscale";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(WW_STREAMING_ASSETS_DIR, folder,
                          std::filesystem::copy_options::recursive);
    const std::string bundle = (folder / "animassets.hd").string();
    const std::string command =
        "zip -q -d '" + bundle + "' 'Scale/Weight_Prefab.template.json' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder.string();
  }
  std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "wordworks-noscale";
};

TEST_F(DragGameWithoutScale, AScaleThatCannotLoadTellsTheGrownUpAndGoesToTheMap) {
  ASSERT_TRUE(Open(1));
  // The scene's own steps run first: the intro, then the deal finds no scale.
  ASSERT_TRUE(game.WaitUntil([this] { return game.LogContains("Change scene to LevelSelection"); },
                             "the way to the map", 10));
  EXPECT_TRUE(game.LogContains("the weighing scale is missing"));
  bool told = false;
  for (const auto& notice : GameRuntime::Notices().All())
    told = told || notice.reason == "weight-scale";
  EXPECT_TRUE(told);
  EXPECT_FALSE(game.LogContains("ask")) << "a word was asked without a scale";
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
}

// ---------------------------------------------------------------- the whole unit

// Unit 2 from the map through its three stages by drags, a wrong card in
// stages 1 and 2, each next button reopening the scene; the save file is read
// back after each stage. With WW_GAME_SCENE_SHOTS set, pictures of each stage.
TEST_F(DragGameTest, TheUnitPlayedThroughItsThreeStages) {
  const char* shots = std::getenv("WW_GAME_SCENE_SHOTS");
  const auto shot = [&](const std::string& name) {
    if (!shots) return;
    std::filesystem::create_directories(shots);
    game.Frames(1);
    EXPECT_TRUE(game.Screenshot((std::filesystem::path(shots) / (name + ".png")).string()));
  };
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  ASSERT_TRUE(Open(1));
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_TRUE(Asked());
    DragAndDropGame* g = G();
    ASSERT_EQ(g->CurrentDifficulty(), stage);
    EXPECT_EQ(g->DisplayNum(), stage == 1 ? 3 : 4);
    EXPECT_EQ(Shown("Canvas/Hud/TimerBar"), stage >= 2);
    const std::string name = "drag_stage" + std::to_string(stage);
    shot(name + "_dealt");
    if (stage < 3) {
      const int wrong = WrongCard();
      ASSERT_TRUE(game.Drag(ShelfPath(wrong) + "/Face", kTarget));
      EXPECT_TRUE(g->MistakeIsMade());
      game.Seconds(0.4);
    }
    for (int i = 0; i < 3; ++i) DropRight();
    ASSERT_TRUE(Asked());
    // A card held over the scale, its placeholder showing.
    game.PressAt(CanvasPointOf(ShelfPath(RightCard()) + "/Face"));
    game.MoveTo(CanvasPointOf(kTarget) + engine::Vector2{-330, -180});
    shot(name + "_dragging");
    game.ReleaseAt(CanvasPointOf(kTarget));
    game.Seconds(0.3);
    shot(name + "_adding");
    PlayToTheEnd();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(g->GameWon());
    EXPECT_EQ(g->CurrentScore(), g->CurrentGoal());
    const char* popup = stage == 3 ? kClearPopup : kEndPopup;
    ASSERT_TRUE(game.WaitForObject(popup));
    game.Seconds(1.2);
    shot(name + "_end");
    const int loads = Loads("DragAndDropGame");
    TapPopupButton(popup, "Next");
    ASSERT_FALSE(HasFatalFailure());
    const UserData saved = Saved();
    const std::vector<std::int32_t> earned = *saved.achievements;
    EXPECT_EQ(earned, *Record()->achievements);
    if (stage == 2) {
      EXPECT_EQ(earned[1], 0) << "a mistake was made";
    }
    if (stage == 3) {
      EXPECT_EQ(earned[1], 1) << "no mistake";
    }
    if (stage < 3) {
      EXPECT_EQ(saved.currentUnit, kDragUnit);
      EXPECT_EQ(saved.currentStage, stage + 1);
      ArriveAgain(loads);
      ASSERT_FALSE(HasFatalFailure());
    } else {
      EXPECT_EQ(saved.currentUnit, kDragUnit + 1);
      EXPECT_EQ(saved.currentStage, 1);
      EXPECT_EQ((*saved.completedUnits)[kDragUnit - 1], 1);
    }
  }
  ExpectNoErrors();
}

}  // namespace
