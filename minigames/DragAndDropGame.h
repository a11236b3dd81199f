// DragAndDropGame: the game of unit type 2. A shelf holds three picture
// cards (four from stage 2) beside a weighing scale with five places. The
// speaker says a word; the child drags the matching card onto the scale,
// which takes it with its add animation, and the shelf place gets a new card.
// A wrong card, or one let go anywhere else, flies back to its place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/events/Notification.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/BaseGame.h"
#include "minigames/DraggingCard.h"
#include "minigames/WeightAnimation.h"

class DragAndDropGame : public BaseGame {
  ENGINE_COMPONENT(DragAndDropGame)

 public:
  static constexpr const char* kScaleTemplate = "Weight_Prefab";
  static constexpr float kReturnTime = 0.3f;  // seconds a card flies back to the shelf
  static constexpr double kDealDelay = 0.1;
  static constexpr double kScaleWait = 0.1;  // seconds between looks for a late scale
  // After a wrong drop the word comes once the card is home and the buzz is over.
  static constexpr double kWrongWordDelay = 0.6;

  // Whether the scale's template has come.
  enum class ScaleState { Loading, Ready, Failed };

  template <class R>
  static void RegisterFields(R& r) {
    BaseGame::RegisterFields(r);
    r.Field("canvas", &DragAndDropGame::canvas)
        .Field("levelAlertTweenTime", &DragAndDropGame::levelAlertTweenTime)
        .Field("allCardsInShelf", &DragAndDropGame::allCardsInShelf)
        .Field("dropPositions", &DragAndDropGame::dropPositions)
        .Field("cardDrop", &DragAndDropGame::cardDrop)
        .Field("scaleDrop", &DragAndDropGame::scaleDrop)
        .Field("wrongDropSnd", &DragAndDropGame::wrongDropSnd)
        .Operation("StartGame", &DragAndDropGame::StartGame)
        .Operation("StartQuestions", &DragAndDropGame::StartQuestions)
        .Operation("ReturnedToDeck", &DragAndDropGame::ReturnedToDeck);
  }

  DragAndDropGame() = default;
  DragAndDropGame(const DragAndDropGame&) = default;
  ~DragAndDropGame() override = default;

  // Scene values.
  engine::Handle<engine::SceneObject> canvas;  // the scale's parent
  float levelAlertTweenTime = 1;
  std::vector<engine::Handle<DraggingCard>> allCardsInShelf;
  std::vector<engine::Vector2> dropPositions;  // the drop target at place 1 to 5
  engine::Handle<engine::SceneObject> cardDrop;
  // A drop target laid over the whole pan and its places, under cardDrop:
  // a card let go anywhere on what the child sees of the scale is taken.
  engine::Handle<engine::SceneObject> scaleDrop;
  // Played as a wrong card flies back; the word is said again once it is home.
  std::shared_ptr<const engine::AudioClip> wrongDropSnd;

  void InitScene() override;
  void SceneIntro() override;
  void InitGame() override;
  void AskQuestion() override;
  CardPtr GetSortedCardByWeight() override;
  void OnTimerUp() override;
  void PauseGame() override;
  void OnReplayGame() override;
  int CardsDealtAtOnce() const override { return displayNum; }

  void OnAnimLoad(std::shared_ptr<const engine::Template> scaleTemplate);
  void ResetWeightAnimation();
  void StartQuestions();
  void ReplaceAndAsk();
  void ReturnedToDeck();
  void DisableDragOnShelfCards();
  void EnableDragOnShelfCards();
  void OnCardStartDrag(const engine::Notification& note);
  void OnCardStopDrag(const engine::Notification& note);
  void OnCardDrop(const engine::Notification& note);
  void OnWeightAnimEnd(const engine::Notification& note);

  // For the tests and the look of the game.
  WeightAnimation* Scale() const { return weightAnimation.Get(); }
  ScaleState ScaleLoad() const { return scaleState_; }
  int EmptyCardPointer() const { return emptyCardPointer; }
  int DisplayNum() const { return displayNum; }
  bool IsDragging() const { return isDragging; }
  engine::SceneObject* CardDragged() const { return cardDragged.Get(); }
  const std::vector<CardPtr>& CardsInWeigh() const { return cardsInWeigh; }
  // A right card's add animation is playing; the next word waits for its end.
  bool AwaitingScale() const { return awaitingScale_; }

 protected:
  void OnCreate() override;
  void OnCorrectAnswer() override;
  void OnWrongAnswer() override;
  // The tutorial on the shelf: the arm lifts the first card the unit deals,
  // carries it onto the scale's free place and lets it go there.
  void SetUpTutorial(int entry) override;
  std::vector<TutorialHand::Move> TutorialRound(int entry) override;
  void ClearTutorial(int entry) override;
  // Every card on the scale earns its first points.
  bool LaterAnswersEarnLess() const override { return false; }

  std::vector<CardPtr> cardsInWeigh;

 private:
  // The shelf card a notification is about (its sender); none for others.
  static DraggingCard* CardOf(const engine::Notification& note);
  DraggingCard* Dragged() const;
  // A card held by the finger goes back on the shelf at once (pause, time up).
  void ReleaseDrag();
  // The shelf card's picture the tutorial carried, back in its place.
  void PutTutorialCardBack();
  engine::Handle<engine::SceneObject> carriedFace_;
  engine::Handle<engine::SceneObject> carriedFrom_;
  engine::Vector3 carriedAt_{};
  int carriedIndex_ = 0;
  // scaleDrop over the pan as the scale stands now (it sinks as cards go on).
  void SpreadDropOverScale();
  // The scale could not be made: the grown-up is told and the map opens.
  void ScaleFailed(const std::string& why);

  engine::Handle<WeightAnimation> weightAnimation;
  int displayNum = 3;
  int emptyCardPointer = 1;
  bool isDragging = false;
  engine::Handle<engine::SceneObject> cardDragged;
  ScaleState scaleState_ = ScaleState::Loading;
  std::string scaleError_;
  bool dropTaken_ = false;  // the drag in play has been counted
  bool awaitingScale_ = false;
  bool waitLogged_ = false;
};
