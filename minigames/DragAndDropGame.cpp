/*
 * Runs a round in which a spoken word is answered by dragging a shelf card onto the scale. Loading
 * the scale and dealing the shelf run apart: the load leaves its result in scaleState_, and
 * StartQuestions looks at it before it deals. A drag then passes through three notifications in
 * order: start, drop, stop; the stop handler relies on what the drop handler decided. After a
 * right card the next word waits for the scale's animation to end, after a wrong one the card
 * flies home and the same word stands. emptyCardPointer, counted from 1, ties together the
 * placeholder, the drop target and the animation name.
 */
#include "minigames/DragAndDropGame.h"

#include <algorithm>
#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/GameManager.h"
#include "core/NotificationNames.h"
#include "core/WindowManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "minigames/CardDropSlot.h"

namespace {

WindowManager* Windows() { return WindowManager::Instance(); }

}  // namespace

// ------------------------------------------------------------ the scale

void DragAndDropGame::OnCreate() {
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  // A failure here is just recorded. StartQuestions reports it later, when it finds
  // ScaleState::Failed and ends the visit.
  if (!assets) {
    scaleState_ = ScaleState::Failed;
    scaleError_ = "no asset manager";
    GetLog().Error("No asset manager to load the weighing scale");
    return;
  }
  assets->LoadPrefabVariantAsset(
      *this, kScaleTemplate,
      [this](std::shared_ptr<const engine::Template> t) { OnAnimLoad(std::move(t)); });
}

// Puts the scale into the scene under canvas once its template has come. The template, the parent
// and the scene are checked together, since Instantiate needs all three; each way out sets
// scaleState_, or StartQuestions would go on waiting.
void DragAndDropGame::OnAnimLoad(std::shared_ptr<const engine::Template> scaleTemplate) {
  engine::SceneObject* parent = canvas.Get();
  engine::Scene* scene = parent ? parent->GetScene() : nullptr;
  if (!scaleTemplate || !parent || !scene) {
    scaleState_ = ScaleState::Failed;
    scaleError_ = !scaleTemplate ? "its template did not load" : "the scene has no place for it";
    GetLog().Error(std::string("The weighing scale cannot be made: ") + scaleError_);
    return;
  }
  engine::SceneObject& copy = scene->Instantiate(scaleTemplate->Root(), parent);
  WeightAnimation* scale = copy.GetComponent<WeightAnimation>();
  if (!scale) {
    scaleState_ = ScaleState::Failed;
    scaleError_ = "its template has no WeightAnimation";
    GetLog().Error("The weighing scale cannot be made: " + scaleError_);
    // The copy is already in the scene by now, so it is hidden instead of standing there as a
    // scale that cannot take cards.
    copy.SetActive(false);
    return;
  }
  weightAnimation = engine::Handle<WeightAnimation>(scale);
  scaleState_ = ScaleState::Ready;
  ResetWeightAnimation();
}

// Empties the scale and makes place 1 the free one. The cards that lay on it join the end of the
// deck, so they can be dealt again. It runs when the scale is loaded, when the shelf is dealt and
// after the last place has been filled.
void DragAndDropGame::ResetWeightAnimation() {
  if (!cardsInWeigh.empty()) {
    cardsOnDeck.insert(cardsOnDeck.end(), cardsInWeigh.begin(), cardsInWeigh.end());
    cardsInWeigh.clear();
  }
  emptyCardPointer = 1;
  if (WeightAnimation* scale = weightAnimation.Get()) scale->ResetCards();
}

void DragAndDropGame::ScaleFailed(const std::string& why) {
  CannotPlay("weight-scale", "the weighing scale is missing (" + why + ")",
             "This game's weighing scale could not be loaded, so the game cannot be played. "
             "Reinstalling the game may help. Back to the map.");
}

// ------------------------------------------------------------ the opening

void DragAndDropGame::InitScene() {
  // The shelf stays hidden until the tutorial or the deal fills it, so no card shows without its
  // picture having been chosen.
  for (const auto& card : allCardsInShelf) SetShown(card, false);
  ChooseTutorial();
  const GameManager* game = GameManager::Instance();
  const int stage = game ? game->selectedDifficulty : 1;
  // Without a GameManager the stage counts as 1, which deals three cards; stage 2 and above deal
  // four.
  displayNum = stage >= 2 ? 4 : 3;
  if (allCardsInShelf.size() < static_cast<std::size_t>(displayNum)) {
    GetLog().Error("The shelf has " + std::to_string(allCardsInShelf.size()) + " cards; " +
                   std::to_string(displayNum) + " are dealt");
    // StartQuestions indexes the shelf up to displayNum, so the number may not exceed the shelf's
    // size. With four wanted and three on the shelf it becomes 3, and the three-card layout below
    // applies too.
    displayNum = static_cast<int>(allCardsInShelf.size());
  }
  // Three cards sit evenly: the last one alone in the middle of its board.
  if (displayNum == 3) {
    // Index 2 exists here: the check above leaves displayNum at 3 only when the shelf has at least
    // three entries.
    DraggingCard* last = allCardsInShelf[2].Get();
    engine::SceneObject* place = last ? last->shelf.Get() : nullptr;
    if (engine::RectTransform* rect = place ? place->GetRectTransform() : nullptr)
      rect->SetAnchoredPosition({0, rect->AnchoredPosition().y});
  }
  cardsInWeigh.clear();
  if (Score* meter = scoreScript.Get()) meter->InitialiseScoreGUI(currentGoal);
  BaseGame::InitScene();
}

// The game starts when the overlay has finished growing to full size. Without an overlay there is
// no tween to wait for, so StartGame is called directly.
void DragAndDropGame::SceneIntro() {
  BaseGame::SceneIntro();
  engine::Image* overlay = levelAlertOverlay.Get();
  if (!overlay) {
    StartGame();
    return;
  }
  overlay->Owner().SetActive(true);
  engine::TweenOptions options;
  options.time = levelAlertTweenTime;
  options.ease = engine::Ease::OutBack;
  options.local = true;
  options.onComplete = [this] { StartGame(); };
  ScaleTo(overlay->Owner(), {.x = 1, .y = 1}, std::move(options));
}

// The observers are in place before the first deal, which comes kDealDelay later, so the drag and
// scale notifications of the first word already find their handlers.
void DragAndDropGame::InitGame() {
  BaseGame::InitGame();
  if (HasStageClock()) {
    if (Bonus* bonus = bonusScript.Get()) bonus->InitialiseBonusGUI();
  }
  Observe(NotificationNames::kOnWeightAnimEnd,
          [this](const engine::Notification& n) { OnWeightAnimEnd(n); });
  Observe(NotificationNames::kOnCardStartDrag,
          [this](const engine::Notification& n) { OnCardStartDrag(n); });
  Observe(NotificationNames::kOnCardStopDrag,
          [this](const engine::Notification& n) { OnCardStopDrag(n); });
  Observe(NotificationNames::kOnCardDrop, [this](const engine::Notification& n) { OnCardDrop(n); });
  Invoke("StartQuestions", kDealDelay, [this] { StartQuestions(); });
}

// Deals the shelf and asks the first word. While the scale is loading it deals nothing and calls
// itself again every kScaleWait seconds; the check for the end of the game also breaks that chain.
void DragAndDropGame::StartQuestions() {
  if (HasEnded()) return;
  // The deal needs the scale; it is usually there long before, but a slow
  // load is waited for and a failed one ends the visit.
  if (scaleState_ == ScaleState::Loading) {
    // Logged once, as the wait may come round ten times a second.
    if (!waitLogged_) GetLog().Info("Waiting for the weighing scale");
    waitLogged_ = true;
    Invoke("StartQuestions", kScaleWait, [this] { StartQuestions(); });
    return;
  }
  // The scale can also have been ready and then be gone. No error text was stored in that case,
  // hence the words used for an empty scaleError_.
  if (scaleState_ == ScaleState::Failed || !weightAnimation.Get()) {
    ScaleFailed(scaleError_.empty() ? "it went away" : scaleError_);
    return;
  }
  for (int i = 0; i < displayNum; ++i) {
    DraggingCard* shelfCard = allCardsInShelf[static_cast<std::size_t>(i)].Get();
    if (!shelfCard) continue;
    CardPtr card = GetSortedCardByWeight();
    if (!card) break;  // logged: the unit has fewer cards than the shelf
    shelfCard->Owner().SetActive(true);
    shelfCard->foundCorrect = false;
    if (card->cardSprite)
      shelfCard->SetCard(card->cardSprite);
    else
      shelfCard->LoadCard(card->key);
    // This link decides the answers: OnCardDrop compares it with the dragged card. A dealt card
    // without it could not be recognised as right.
    card->cardHoldingThis = engine::Handle<CardHolder>(shelfCard);
  }
  if (HasStageClock()) {
    if (Timer* timer = timerScript.Get()) timer->StartTimer();
  }
  BeginRunning();
  // The reset comes before the question because AskQuestion places the drop target by
  // emptyCardPointer, which must be 1 again by then.
  ResetWeightAnimation();
  AskQuestion();
}

// ------------------------------------------------------------ the tutorial

void DragAndDropGame::SetUpTutorial(int entry) {
  // Entry 0 is the base game's own tutorial; the other entries show the shelf with the first cards
  // of overallCards.
  if (entry == 0) {
    BaseGame::SetUpTutorial(entry);
    return;
  }
  // The limit keeps the index inside both lists. With displayNum 3, four shelf places and two
  // cards in overallCards, two are shown. The max with 0 comes before the cast, as a negative
  // number would turn into a huge size_t.
  const std::size_t shown = std::min(static_cast<std::size_t>(std::max(displayNum, 0)),
                                     std::min(allCardsInShelf.size(), overallCards.size()));
  for (std::size_t i = 0; i < shown; ++i) {
    DraggingCard* shelfCard = allCardsInShelf[i].Get();
    if (!shelfCard) continue;
    shelfCard->Owner().SetActive(true);
    if (overallCards[i]->cardSprite)
      shelfCard->SetCard(overallCards[i]->cardSprite);
    else
      shelfCard->LoadCard(overallCards[i]->key);
  }
}

// Builds the list of moves for one showing; the lambdas in it run later, when the hand reaches
// them. The list is empty if the first card has no picture or canvas, or if there is no drop
// target, since the arm would have nothing to carry or nowhere to go.
std::vector<TutorialHand::Move> DragAndDropGame::TutorialRound(int entry) {
  if (entry == 0) return BaseGame::TutorialRound(entry);
  std::vector<TutorialHand::Move> round;
  DraggingCard* first = allCardsInShelf.empty() ? nullptr : allCardsInShelf.front().Get();
  engine::Image* face = first ? first->innerCardImage.Get() : nullptr;
  engine::SceneObject* drop = cardDrop.Get();
  if (!face || !drop || !first->myCanvas) return round;
  // The whole card face goes with the arm: the picture's parent.
  engine::SceneObject* carried = face->Owner().Parent() ? face->Owner().Parent() : &face->Owner();
  const engine::Handle<engine::SceneObject> carriedHandle(carried);
  round.push_back(TutorialHand::Step([this] { SayTutorialWord(); }));
  round.push_back(TutorialHand::Pause(1.3f));
  round.push_back(TutorialHand::GoTo(TutorialHand::At(*carried), 1.4f));
  round.push_back(TutorialHand::Touch([this, carriedHandle, first] {
    engine::SceneObject* object = carriedHandle.Get();
    engine::Canvas* canvas = first->myCanvas.Get();
    if (!object || !canvas) return;
    // Lifted onto the drag canvas, as a real drag lifts a card, so it is
    // drawn over the scale.
    carriedFace_ = carriedHandle;
    // Parent, local position and sibling index are noted before the face is moved to the canvas;
    // afterwards the old values could no longer be read from it. PutTutorialCardBack needs all
    // three.
    carriedFrom_ = engine::Handle<engine::SceneObject>(object->Parent());
    carriedAt_ = object->GetTransform().LocalPosition();
    carriedIndex_ = object->SiblingIndex();
    object->SetParent(&canvas->Owner(), true);
    if (TutorialHand* hand = tutorialHand.Get()) hand->Carry(object);
  }));
  round.push_back(TutorialHand::GoTo(TutorialHand::At(*drop), 1.6f));
  round.push_back(TutorialHand::Lift());
  // Let go on the scale: the card goes onto its free place, as a right card does.
  const engine::Handle<DraggingCard> shelfCard(first);
  round.push_back(TutorialHand::Step([this, shelfCard] {
    // The hand lets go first, then the face returns to its shelf card, and only then is that card
    // hidden. Hiding it earlier would leave the face behind on the drag canvas.
    if (TutorialHand* hand = tutorialHand.Get()) hand->Carry(nullptr);
    PutTutorialCardBack();
    DraggingCard* card = shelfCard.Get();
    WeightAnimation* scale = weightAnimation.Get();
    const CardPtr word = TutorialCard();
    if (!card || !scale || !word) return;
    card->Owner().SetActive(false);
    scale->ShowCard(emptyCardPointer);
    scale->SetCard(emptyCardPointer, word->cardSprite);
    // No add animation is played in the tutorial, so the card and its frame are set to full size
    // directly.
    for (engine::SpriteRenderer* part :
         {scale->CardAt(emptyCardPointer), scale->FrameAt(emptyCardPointer)})
      if (part) part->Owner().GetTransform().SetLocalScale({1, 1, 1});
  }));
  round.push_back(TutorialArmAway(1.0f));
  round.push_back(TutorialHand::Pause(0.6f));
  // Leaves the scale empty and the shelf card visible, as the round found them.
  round.push_back(TutorialHand::Step([this, shelfCard] {
    if (WeightAnimation* scale = weightAnimation.Get()) scale->ResetCards();
    if (DraggingCard* card = shelfCard.Get()) card->Owner().SetActive(true);
  }));
  return round;
}

// Undoes the lift of the tutorial's card face. The handles are cleared before anything else, so a
// second call, as when ClearTutorial follows a finished round, changes nothing.
void DragAndDropGame::PutTutorialCardBack() {
  engine::SceneObject* object = carriedFace_.Get();
  engine::SceneObject* home = carriedFrom_.Get();
  carriedFace_ = {};
  carriedFrom_ = {};
  if (!object || !home) return;
  // The parent is set first because the sibling index and the local position are both relative to
  // it.
  object->SetParent(home, false);
  object->SetSiblingIndex(carriedIndex_);
  object->GetTransform().SetLocalPosition(carriedAt_);
}

void DragAndDropGame::ClearTutorial(int entry) {
  if (entry == 0) {
    BaseGame::ClearTutorial(entry);
    return;
  }
  // The tutorial may be cut short while the arm is carrying the face, which would otherwise stay
  // on the drag canvas.
  PutTutorialCardBack();
  if (WeightAnimation* scale = weightAnimation.Get()) scale->ResetCards();
  // The shelf is dealt when the game starts, as without a tutorial.
  for (const auto& card : allCardsInShelf) SetShown(card, false);
}

// ------------------------------------------------------------ a word

void DragAndDropGame::AskQuestion() {
  // If no word can be chosen, the method stops here and the drop target and the interaction state
  // stay as they are.
  if (!ChooseAndSayWord("No card on the shelf to ask for")) return;
  isDragging = false;
  cardDragged = {};
  if (engine::SceneObject* target = cardDrop.Get()) {
    // Places count from 1 and dropPositions from 0: for place 3 the target goes to
    // dropPositions[2].
    const auto place = static_cast<std::size_t>(emptyCardPointer - 1);
    if (place < dropPositions.size())
      target->GetTransform().SetLocalPosition({dropPositions[place].x, dropPositions[place].y, 0});
    else
      GetLog().Error("No drop position for place " + std::to_string(emptyCardPointer));
  }
  // This follows the move of the drop target, because scaleDrop lies under it and is carried along
  // by that move.
  SpreadDropOverScale();
  // Gives back the taps that OnCardDrop took away when the last card landed.
  if (WindowManager* windows = Windows()) windows->DefaultInteractionState();
}

void DragAndDropGame::SpreadDropOverScale() {
  engine::SceneObject* drop = scaleDrop.Get();
  const WeightAnimation* scale = weightAnimation.Get();
  engine::RectTransform* rect = drop ? drop->GetRectTransform() : nullptr;
  const engine::SceneObject* parent = drop ? drop->Parent() : nullptr;
  if (!rect || !scale || !parent) return;
  // The rectangle is asked for in the parent's space, so its size and centre can be used below as
  // local values without converting them.
  const engine::Rect covered = scale->CoveredRect(parent->GetTransform());
  // With both anchors at one point the size does not stretch with the parent, and with the pivot
  // in the middle the local position is the centre. A rectangle from x = -50 with width 200 is
  // thus placed at x = 50.
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
  rect->SetSize({covered.width, covered.height});
  const engine::Vector2 centre = covered.Center();
  rect->SetLocalPosition({centre.x, centre.y, 0});
}

// The sender may be a component beside the DraggingCard or the scene object itself. A missing
// sender fails both casts and gives null.
DraggingCard* DragAndDropGame::CardOf(const engine::Notification& note) {
  engine::Object* sender = note.sender.Get();
  if (auto* component = dynamic_cast<engine::Component*>(sender))
    return component->Owner().GetComponent<DraggingCard>();
  if (auto* object = dynamic_cast<engine::SceneObject*>(sender))
    return object->GetComponent<DraggingCard>();
  return nullptr;
}

DraggingCard* DragAndDropGame::Dragged() const {
  engine::SceneObject* object = cardDragged.Get();
  return object ? object->GetComponent<DraggingCard>() : nullptr;
}

void DragAndDropGame::OnCardStartDrag(const engine::Notification& note) {
  DraggingCard* card = CardOf(note);
  if (!card) return;
  // One card at a time, and only while a word is asked.
  if (!IsRunning() || isDragging || cardDragged.Get() || awaitingScale_) {
    // Clearing the flag is the answer to DraggingCard::OnBeginDrag, which reads it again after
    // posting and then does not lift the card.
    card->isTheMovingCard = false;
    return;
  }
  isDragging = true;
  // Each accepted drag starts with its drop uncounted.
  dropTaken_ = false;
  cardDragged = engine::Handle<engine::SceneObject>(&card->Owner());
  if (WeightAnimation* scale = weightAnimation.Get()) scale->ShowBrokenCard(emptyCardPointer);
  DisableDragOnShelfCards();
}

// Judges the card let go on the scale. It leaves the card where it is; OnCardStopDrag moves it,
// depending on the foundCorrect set here.
void DragAndDropGame::OnCardDrop(const engine::Notification& note) {
  if (!IsRunning()) return;
  // Only the drag in play counts, once: a drop with no card lifted, of
  // another object, or after this drag's drop was counted changes nothing.
  DraggingCard* d = Dragged();
  if (!isDragging || !d || dropTaken_) {
    GetLog().Info("A drop with no card in play is ignored");
    return;
  }
  // A CardDropSlot knows which object fell on it, and that must be the card in play. A sender of
  // another type is not checked this way.
  if (auto* slot = dynamic_cast<CardDropSlot*>(note.sender.Get());
      slot && slot->Dropped() != cardDragged.Get()) {
    GetLog().Info("A drop of something else than the card in play is ignored");
    return;
  }
  // A second drop reported for the same drag is turned away above, so one drag gives at most one
  // answer.
  dropTaken_ = true;
  // The test is which shelf card holds the asked word's card, not which picture is shown.
  if (currentCard && currentCard->cardHoldingThis.Get() == d) {
    if (WeightAnimation* scale = weightAnimation.Get()) {
      scale->ShowCard(emptyCardPointer);
      scale->SetCard(emptyCardPointer, currentCard->cardSprite);
      scale->playAnimation("add" + std::to_string(emptyCardPointer));
    }
    // Until the scale reports the end of this animation, OnCardStartDrag refuses new drags.
    awaitingScale_ = true;
    d->foundCorrect = true;
    OnCorrectAnswer();
  } else {
    OnWrongAnswer();
  }
  // Taps stay off until the next step is ready: AskQuestion gives them back after a right card,
  // ReturnedToDeck after a wrong one.
  if (WindowManager* windows = Windows()) windows->DisableInteractionState();
}

void DragAndDropGame::OnCardStopDrag(const engine::Notification& note) {
  if (!IsRunning()) return;
  DraggingCard* d = Dragged();
  if (!isDragging || !d || CardOf(note) != d) {
    GetLog().Info("A drag end with no card in play is ignored");
    return;
  }
  // cardDragged is kept on purpose while isDragging goes false: OnCardStartDrag checks both, so no
  // other card can be lifted while this one flies home.
  isDragging = false;
  // A right card is put back on the shelf and hidden at once, since the scale now shows its
  // picture. A wrong card, or one let go elsewhere, flies to the spot where the drag began.
  if (d->foundCorrect) {
    d->ForceEndDrag();
    EnableDragOnShelfCards();
  } else {
    engine::TweenOptions options;
    options.time = kReturnTime;
    options.name = "ReturnedToDeck";
    options.onComplete = [this] { ReturnedToDeck(); };
    MoveTo(d->Owner(), {.x = d->initPos.x, .y = d->initPos.y}, std::move(options));
  }
  if (WeightAnimation* scale = weightAnimation.Get()) scale->HideBrokenCard(emptyCardPointer);
}

void DragAndDropGame::ReturnedToDeck() {
  // The card has reached its spot but still hangs under the drag canvas; this returns it to its
  // shelf parent.
  if (DraggingCard* d = Dragged()) d->ForceEndDrag();
  cardDragged = {};
  // A return that lands after the pause or the end opened gives nothing
  // back: the popup keeps the taps; a resume gives them back instead.
  RunOrHoldBack([this] {
    if (WindowManager* windows = Windows()) windows->DefaultInteractionState();
    EnableDragOnShelfCards();
  });
}

// The moving card is spared, because its own OnDrag and OnEndDrag do nothing once isDragDisabled
// is set, and it would never report its end.
void DragAndDropGame::DisableDragOnShelfCards() {
  for (const auto& handle : allCardsInShelf)
    if (DraggingCard* card = handle.Get(); card && !card->isTheMovingCard)
      card->isDragDisabled = true;
}

void DragAndDropGame::EnableDragOnShelfCards() {
  for (const auto& handle : allCardsInShelf)
    if (DraggingCard* card = handle.Get()) card->isDragDisabled = false;
}

// ------------------------------------------------------------ answers

void DragAndDropGame::OnCorrectAnswer() { ScoreRightAnswer(); }

void DragAndDropGame::OnWrongAnswer() {
  CountWrongAnswer();
  PlayEffect(wrongDropSnd);
  // Not held for a resume: the held step is the card's way home.
  Invoke("SayWordAgain", kWrongWordDelay, [this] {
    // The game may have been paused or have ended during the delay; the word is then left unsaid.
    if (IsRunning()) SayWordAgain();
  });
}

void DragAndDropGame::OnWeightAnimEnd(const engine::Notification& note) {
  const std::string anim = note.Get("anim");
  GetLog().Info(anim + " just ended!");
  // Only the end of the current place's animation moves the scale on.
  if (!awaitingScale_ || anim != "add" + std::to_string(emptyCardPointer)) {
    GetLog().Warning("The scale reported \"" + anim + "\" while place " +
                     std::to_string(emptyCardPointer) + " was awaited; ignored");
    return;
  }
  // Cleared first, so a repeated report of the same animation is ignored by the check above.
  awaitingScale_ = false;
  if (WeightAnimation* scale = weightAnimation.Get()) scale->animStage = emptyCardPointer;
  ++emptyCardPointer;
  // After the last place the pointer is one past kPlaces, and the reset brings it back to 1.
  if (emptyCardPointer > WeightAnimation::kPlaces) ResetWeightAnimation();
  // The scale has moved on already; only the new card and the next word may be held back.
  RunOrHoldBack([this] { ReplaceAndAsk(); });
}

void DragAndDropGame::ReplaceAndAsk() {
  if (!currentCard) return;
  // The holder is read before the link to it is cleared below, as it is the shelf place to refill.
  auto* holder = dynamic_cast<DraggingCard*>(currentCard->cardHoldingThis.Get());
  // The answered card's picture, if it still comes, belongs to no shelf card now.
  currentCard->cardHoldingThis = {};
  std::erase(cardsOnScreen, currentCard);
  // The answered card joins the scale's list before the next one is drawn. With three cards in all
  // and three on the shelf the deck is empty, so GetSortedCardByWeight takes this very card back
  // into the deck to have something to deal.
  cardsInWeigh.push_back(currentCard);
  CardPtr next = GetSortedCardByWeight();
  // Without a next card the place stays hidden, as ForceEndDrag left it, and the question is asked
  // from the cards still on the shelf.
  if (holder && next) {
    holder->foundCorrect = false;
    if (next->cardSprite)
      holder->SetCard(next->cardSprite);
    else
      holder->LoadCard(next->key);
    next->cardHoldingThis = engine::Handle<CardHolder>(holder);
    holder->Owner().SetActive(true);
  }
  AskQuestion();
}

BaseGame::CardPtr DragAndDropGame::GetSortedCardByWeight() {
  // A deck of cards that cannot be shown is as good as empty.
  if (std::all_of(cardsOnDeck.begin(), cardsOnDeck.end(),
                  [this](const CardPtr& card) { return CannotBeShown(*card); })) {
    // Only the lists change here: the scale goes on showing its cards and emptyCardPointer keeps
    // its value. An empty deck also gets here, since all_of is true for no elements.
    cardsOnDeck.insert(cardsOnDeck.end(), cardsInWeigh.begin(), cardsInWeigh.end());
    cardsInWeigh.clear();
  }
  return BaseGame::GetSortedCardByWeight();
}

// ------------------------------------------------------------ interruptions

void DragAndDropGame::ReleaseDrag() {
  // A card already flying home is not touched, since isDragging is false by then; its tween ends
  // in ReturnedToDeck.
  if (!isDragging) return;
  // This must come before cardDragged is cleared, because Dragged() finds the card through it. A
  // later drag end from the finger is ignored by OnCardStopDrag.
  if (DraggingCard* d = Dragged()) d->ForceEndDrag();
  // The placeholder goes with the card: the place stays free.
  if (WeightAnimation* scale = weightAnimation.Get()) scale->HideBrokenCard(emptyCardPointer);
  isDragging = false;
  cardDragged = {};
  EnableDragOnShelfCards();
}

void DragAndDropGame::OnTimerUp() {
  // The card goes back before the base class handles the end of the time, so none is left hanging
  // on the drag canvas.
  ReleaseDrag();
  BaseGame::OnTimerUp();
}

void DragAndDropGame::PauseGame() {
  // Outside the running game a pause request leaves both the drag and the base game untouched.
  if (!IsRunning()) return;
  ReleaseDrag();
  BaseGame::PauseGame();
}

void DragAndDropGame::OnReplayGame() {
  // If the leave is refused, there is no click, no reload mark and no scene change.
  if (!BeginLeave()) return;
  PlayClick();
  if (GameManager* game = GameManager::Instance()) game->isReloading = true;
  ChangeSceneTo(WindowManager::GameScenes::game2);
}
