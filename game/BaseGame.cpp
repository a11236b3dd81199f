/*
 * Runs one round of a card game from the opening of the scene to the way out. Start reads the
 * chosen unit and stage, builds the deck and leads through an optional tutorial to the intro;
 * StartGame then begins play and subscribes to the notifications that drive bonus, pause and end.
 * Many steps check phase_ before they act, so a late tap or callback does nothing, and EnterPhase
 * is where it changes. Progress is written through currentUser, which points at the player's
 * record or, without one, at ownRecord_.
 */
#include "game/BaseGame.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/GrownUpNotice.h"
#include "core/LevelLine.h"
#include "core/NotificationNames.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/NotificationCenter.h"
#include "engine/input/Input.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenEngine.h"
#include "game/PaceTimes.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "wordmemory/WordMemoryKeeper.h"

namespace {

// The setting under `key` as seconds; 0 (logged) when it is missing or not a whole number.
float SecondsSetting(const GameManager& game, std::string_view key, engine::Log& log) {
  const auto it = game.settings.find(key);
  if (it != game.settings.end()) {
    if (const std::optional<std::int32_t> seconds = it->second.AsInt32())
      return static_cast<float>(*seconds);
  }
  log.Error("The setting " + std::string(key) + " is not a whole number of seconds");
  return 0;
}

}  // namespace

// ------------------------------------------------------------ scene start

void BaseGame::Start() {
  if (WindowManager* windows = WindowManager::Instance()) windows->DisableInteractionState();
  UserDataManager* users = UserDataManager::Instance();
  if (users && users->currentUser) {
    // A pointer into the manager's own record, not a copy, so achievements, completed units and
    // tutorial marks set through it change that record directly.
    currentUser = &*users->currentUser;
  } else {
    GetLog().Error("No player record: this game's progress cannot be kept");
    // The local record lets the rest of the game read and mark progress as usual; SaveProgress
    // recognises it by its address and does not save it.
    currentUser = &ownRecord_;
  }
  GameManager* game = GameManager::Instance();
  if (!game) {
    GetLog().Error("No game state: the game cannot start");
    return;
  }
  // A stage outside 1 to kStageCount becomes stage 1. The correction is written back to the
  // manager because AdvanceProgress later counts on from that value. Below 1 it is also logged as
  // an error; past the last stage it is reset quietly.
  if (game->selectedDifficulty > UserData::kStageCount || game->selectedDifficulty < 1) {
    if (game->selectedDifficulty < 1)
      GetLog().Error("Stage " + std::to_string(game->selectedDifficulty) + " played as stage 1");
    game->selectedDifficulty = 1;
  }
  unitType_ = game->currentUnitType;
  pace_ = GameRuntime::CurrentPace();
  currentUnit = game->selectedUnit;
  currentDifficulty = game->selectedDifficulty;
  currentGoal = kGoal;
  gameTimeLimit = 0;
  if (currentDifficulty == 3) {
    currentGoal = kStageThreeGoal;
    gameTimeLimit = SecondsSetting(*game, GameManager::STAGEC_TIME, GetLog());
  } else if (currentDifficulty == 2) {
    gameTimeLimit = SecondsSetting(*game, GameManager::STAGEB_TIME, GetLog());
  }
  if (!IsReview()) {
    // Stages count from 1 and the pictures from 0: stage 2 takes levelAlertSprites[1].
    const auto stage = static_cast<std::size_t>(currentDifficulty - 1);
    if (engine::Image* overlay = levelAlertOverlay.Get()) {
      if (stage < levelAlertSprites.size())
        overlay->sprite = levelAlertSprites[stage];
      else
        GetLog().Error("No stage picture for stage " + std::to_string(currentDifficulty));
    }
  }
  if (engine::AudioSource* source = aSource.Get()) source->SetClip(mainMusic);
  InitScene();
  // The deck is built before the stage time is chosen, because ChooseStageTime counts the cards in
  // overallCards.
  BuildDeck();
  if (currentDifficulty >= 2 && !IsReview()) ChooseStageTime();
  // There are two ways in. Ordinarily the wipe starts after a delay and its end leads to the
  // tutorial check. When OnNextGame has set isReloading, the check runs at once and the wipe is
  // put straight at its end position. The flag is cleared so that it holds for one scene start
  // only.
  if (!game->isReloading) {
    Invoke("AddWhiteWipeOut", kWipeOutDelay, [this] { AddWhiteWipeOut(); });
    return;
  }
  game->isReloading = false;
  CheckTutorialDisplay();
  if (engine::SceneObject* wipe = transitionIn.Get()) {
    engine::Vector3 at = wipe->GetTransform().LocalPosition();
    at.y = -kTransitionY;
    wipe->GetTransform().SetLocalPosition(at);
  }
}

// Gives PaceTimes the stage's facts and the player's past answers. Its choice replaces the book's
// limit only under a pace whose time runs out; otherwise gameTimeLimit keeps the setting and just
// the reason is logged.
void BaseGame::ChooseStageTime() {
  PaceTimes::Stage stage;
  stage.unitType = unitType_;
  stage.number = currentDifficulty;
  stage.goal = currentGoal;
  stage.cards = static_cast<int>(overallCards.size());
  stage.laterAnswersEarnLess = LaterAnswersEarnLess();
  stage.bookSeconds = gameTimeLimit;
  const PaceTimes::Choice choice = PaceTimes::StageTime(pace_, stage, PlayersPastAnswers());
  if (PaceRunsOut(pace_)) gameTimeLimit = choice.seconds;
  GetLog().Info(choice.why);
}

// Rebuilds overallCards, the unit's full set, and cardsOnDeck, the cards still to be dealt. Both
// hold shared pointers to the same cards, so a weight or count changed through one list is seen
// through the other. An unknown unit or one without keys gives an empty deck and a logged error.
void BaseGame::BuildDeck() {
  const GameManager* game = GameManager::Instance();
  overallCards.clear();
  cardsToLoad = 0;
  std::vector<std::string> keys;
  if (const LevelLine* line = game->GetCourse().Node(currentUnit); !line) {
    GetLog().Error("Unit " + std::to_string(currentUnit) + " is not in the level list");
  } else if (line->cardKeys.empty()) {
    GetLog().Error("Unit " + std::to_string(currentUnit) + " has no card keys in its line");
  } else {
    // A stray line end or an empty key (";;", a trailing ";") names no picture.
    keys = line->DealtKeys();
  }
  // The count covers the whole deck before the first card starts to load, so a callback that
  // arrives during the loop below already finds the full number.
  cardsToLoad = static_cast<int>(keys.size());
  GetLog().Info("currentUnit " + std::to_string(currentUnit));
  GetLog().Info("c2l " + std::to_string(cardsToLoad));
  for (const std::string& key : keys) {
    auto card = std::make_shared<ZB_Card>();
    overallCards.push_back(card);
    card->InitCard(*this, key, [this] { OnCardSpriteLoad(); });
  }
  cardsOnDeck = overallCards;
  cardsOnScreen.clear();
  TakeWordMemoryIntoAccount();
  if (cardsToLoad < CardsDealtAtOnce())
    GetLog().Error("Unit " + std::to_string(currentUnit) + " has " + std::to_string(cardsToLoad) +
                   " cards; this game shows " + std::to_string(CardsDealtAtOnce()) +
                   " at once and deals what there is");
}

// Asks the word memory for hints on the deck's keys, in deck order, and lets them shape the
// dealing: known words get kKnownWordWeight, words missed before move to the front. Without a
// keeper, without cards or without such hints the deck keeps its order.
void BaseGame::TakeWordMemoryIntoAccount() {
  WordMemoryKeeper* keeper = WordMemoryKeeper::Instance();
  if (!keeper || cardsOnDeck.empty()) return;
  std::vector<std::string> keys;
  for (const CardPtr& card : cardsOnDeck) keys.push_back(card->key);
  const std::vector<DeckHint> hints = keeper->DeckHints(CurrentBookId(), keys);
  std::string missed;
  int known = 0;
  for (std::size_t i = 0; i < hints.size() && i < cardsOnDeck.size(); ++i) {
    if (hints[i] == DeckHint::Known) {
      cardsOnDeck[i]->memoryWeight = ZB_Card::kKnownWordWeight;
      ++known;
    }
    if (hints[i] == DeckHint::MissedBefore) missed += (missed.empty() ? "" : ", ") + keys[i];
  }
  const auto missedCount = std::count(hints.begin(), hints.end(), DeckHint::MissedBefore);
  if (missedCount == 0 && known == 0) return;
  // Equal weights are dealt in deck order, so the missed words go first,
  // each group in the book's order.
  std::vector<CardPtr> deck;
  // Pass 0 takes the missed cards and pass 1 the others: a deck A B C D with B and D missed
  // becomes B D A C.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < cardsOnDeck.size(); ++i)
      if ((hints[i] == DeckHint::MissedBefore) == (pass == 0)) deck.push_back(cardsOnDeck[i]);
  cardsOnDeck = std::move(deck);
  GetLog().Info("Word memory: " + std::to_string(missedCount) + " missed before (" + missed +
                "), " + std::to_string(known) + " known");
}

const AnswerHistory& BaseGame::PlayersPastAnswers() {
  if (WordMemoryKeeper* keeper = WordMemoryKeeper::Instance()) return keeper->PlayersAnswers();
  return UserDataManager::PlayersAnswers();
}

std::string BaseGame::CurrentBookId() {
  const GameManager* game = GameManager::Instance();
  return game ? game->BookId() : std::string();
}

// Puts the scene into its opening state: the wipe at kTransitionY, from where AddWhiteWipeOut
// moves it to -kTransitionY, and the popups hidden. Start sets the music clip before this call,
// because the music begins here if the player's record allows it.
void BaseGame::InitScene() {
  if (engine::SceneObject* wipe = transitionIn.Get()) {
    engine::Vector3 at = wipe->GetTransform().LocalPosition();
    at.y = kTransitionY;
    wipe->GetTransform().SetLocalPosition(at);
  }
  if (!IsReview()) {
    SetShown(bonusScript, false);
    SetShown(timerScript, false);
    SetShown(gameEndPopup, false);
    SetShown(stageClearPopup, false);
  }
  if (engine::Image* overlay = levelAlertOverlay.Get()) {
    overlay->Owner().GetTransform().SetLocalScale({0.1f, 0.1f, 0.1f});
    overlay->Owner().SetActive(false);
  }
  SetShown(pausePopup, false);
  if (currentUser && currentUser->isMusicEnabled) {
    if (engine::AudioSource* source = aSource.Get()) source->Play();
  }
}

void BaseGame::ChooseTutorial() {
  // The tutorial: the game's own the first time, else the stage tutorial the
  // first time a timed stage is played.
  shownTutorial_ = -1;
  // An entry that the record does not hold counts as seen, so a short or absent list skips the
  // tutorial instead of being read past its end.
  const auto seen = [this](int entry) {
    if (!currentUser->tutorialStatus ||
        static_cast<std::size_t>(entry) >= currentUser->tutorialStatus->size()) {
      GetLog().Error("Tutorial " + std::to_string(entry) + " is not in the player's record");
      return true;
    }
    return (*currentUser->tutorialStatus)[static_cast<std::size_t>(entry)] != 0;
  };
  if (!seen(TutorialEntry())) {
    shownTutorial_ = TutorialEntry();
  } else if (HasStageClock() && !seen(0)) {
    // The stage tutorial shows the bar and the bonus: only where they are played.
    shownTutorial_ = 0;
  }
  needToShowTut = shownTutorial_ >= 0;
  SetShown(disablerOverlay, needToShowTut);
  SetShown(tutorialRenderer, needToShowTut);
}

// The checks also cover -1, the value for no tutorial, and a record with too few entries; then
// nothing is written or saved.
void BaseGame::MarkShownTutorialSeen(int shown) {
  shownTutorial_ = -1;
  if (shown >= 0 && currentUser->tutorialStatus &&
      static_cast<std::size_t>(shown) < currentUser->tutorialStatus->size()) {
    (*currentUser->tutorialStatus)[static_cast<std::size_t>(shown)] = 1;
    SaveProgress();
  }
}

// Both branches end in CheckTutorialDisplay, at the end of the tween or at once when the scene has
// no wipe, so a missing wipe does not stall the opening.
void BaseGame::AddWhiteWipeOut() {
  engine::SceneObject* wipe = transitionIn.Get();
  if (!wipe) {
    CheckTutorialDisplay();
    return;
  }
  engine::TweenOptions options;
  options.time = kWipeOutTime;
  options.ease = engine::Ease::Linear;
  options.local = true;
  options.onComplete = [this] { CheckTutorialDisplay(); };
  MoveTo(*wipe, {.y = -kTransitionY}, std::move(options));
}

// The fork of the opening: straight to SceneIntro, or into the Tutorial phase, which lasts until
// OnTutorialTap accepts a tap. needToShowTut is cleared on the way, so a second call would go on
// to the intro.
void BaseGame::CheckTutorialDisplay() {
  if (!needToShowTut) {
    SceneIntro();
    return;
  }
  if (WindowManager* windows = WindowManager::Instance()) windows->ShowPopup();
  needToShowTut = false;
  EnterPhase(Phase::Tutorial);
  Observe(NotificationNames::kOnTutorialTap,
          [this](const engine::Notification&) { OnTutorialTap(); });
  PlayTutorial();
}

// Sets the scene up and hands the arm one round of moves: the spoken line, a pause for it, the
// moves from TutorialRound and a closing pause. tutorialPlaying_ is set before the early return
// for a missing hand, so EndTutorial undoes the scene's changes in that case too.
void BaseGame::PlayTutorial() {
  const int entry = shownTutorial_;
  if (entry < 0) return;
  tutorialPlaying_ = entry;
  // The arm plays on the scene itself: the blocker still takes the taps but
  // no longer dims what the child is to watch.
  if (engine::SceneObject* blocker = disablerOverlay.Get()) {
    if (auto* image = blocker->GetComponent<engine::Image>()) {
      // The colour is kept before its alpha is set to zero, because EndTutorial puts it back.
      disablerColour_ = image->color;
      image->color.a = 0;
    }
  }
  SetUpTutorial(entry);
  TutorialHand* hand = tutorialHand.Get();
  if (!hand) {
    GetLog().Warning("No tutorial hand in this scene: the tutorial only waits for its tap");
    return;
  }
  std::vector<TutorialHand::Move> round;
  const std::size_t line = entry == 0 ? 0 : 1;
  if (line < tutorialLines.size() && tutorialLines[line]) {
    const auto clip = tutorialLines[line];
    round.push_back(TutorialHand::Step([this, clip] { tutorialLine_ = PlayEffect(clip); }));
    // The arm waits for the clip and a little more: a length of 2 gives a pause of 2.3.
    round.push_back(TutorialHand::Pause(static_cast<float>(clip->Length()) + 0.3f));
  } else {
    GetLog().Warning("No spoken line for tutorial " + std::to_string(entry));
  }
  for (TutorialHand::Move& move : TutorialRound(entry)) round.push_back(std::move(move));
  round.push_back(TutorialHand::Pause(1));
  GetLog().Info("Tutorial " + std::to_string(entry) + " played on the scene");
  hand->Play(std::move(round));
}

// Undoes what PlayTutorial did. tutorialPlaying_ is reset first, so a second call does nothing;
// the early return also keeps disablerColour_ from being applied before PlayTutorial has run.
void BaseGame::EndTutorial() {
  const int entry = tutorialPlaying_;
  if (entry < 0) return;
  tutorialPlaying_ = -1;
  if (TutorialHand* hand = tutorialHand.Get()) hand->Stop();
  // The line stops with the tutorial: the game's first word comes soon.
  if (tutorialLine_ && !tutorialLine_->finished()) tutorialLine_->Finish();
  tutorialLine_.reset();
  ClearTutorial(entry);
  if (engine::SceneObject* blocker = disablerOverlay.Get()) {
    if (auto* image = blocker->GetComponent<engine::Image>()) image->color = disablerColour_;
  }
}

// Taken from overallCards, which TakeWordMemoryIntoAccount does not reorder, so the card shown
// does not depend on the player's past answers. Null when the unit has no cards.
BaseGame::CardPtr BaseGame::TutorialCard() const {
  return overallCards.empty() ? nullptr : overallCards.front();
}

void BaseGame::SayTutorialWord() {
  const CardPtr card = TutorialCard();
  if (!card) return;
  if (Speaker* speaker = speakerScript.Get()) speaker->Say(card->key);
}

// The target is a function that reads restAt when it is called, not when the move is built. If the
// handle yields no hand by then, the target is the zero vector.
TutorialHand::Move BaseGame::TutorialArmAway(float seconds) {
  return TutorialHand::GoTo(
      [this] {
        const TutorialHand* hand = tutorialHand.Get();
        return hand ? hand->restAt : engine::Vector3{};
      },
      seconds);
}

// ------------------------------------------------------------ the stage tutorial

namespace {

void Fill(const engine::Handle<engine::Image>& image, float amount) {
  if (engine::Image* i = image.Get()) i->fillAmount = amount;
}

}  // namespace

// Stages only entry 0, and only outside a review: the bar is shown full and the gauge empty with
// its button hidden, the picture from which TutorialRound starts. ClearTutorial takes it all away
// again.
void BaseGame::SetUpTutorial(int entry) {
  if (entry != 0 || IsReview()) return;
  SetShown(timerScript, true);
  SetShown(bonusScript, true);
  if (Timer* timer = timerScript.Get()) Fill(timer->liquid, 1);
  if (Bonus* bonus = bonusScript.Get()) {
    Fill(bonus->liquid, 0);
    SetShown(bonus->purpleButton, false);
  }
}

// Returns the stage tutorial as a list of moves; the list is empty for another entry, in a review,
// or when the timer or the bonus is missing. The steps run after this method has returned, so they
// capture handles and look the components up again each time.
std::vector<TutorialHand::Move> BaseGame::TutorialRound(int entry) {
  std::vector<TutorialHand::Move> round;
  Timer* timer = timerScript.Get();
  Bonus* bonus = bonusScript.Get();
  if (entry != 0 || IsReview() || !timer || !bonus) return round;
  const engine::Handle<Timer> bar(timer);
  const engine::Handle<Bonus> meter(bonus);
  // Swaps the picture of the first bonus slot and nothing else: the player's currentBonus is not
  // touched by the demonstration.
  const auto slot = [meter](bool full) {
    if (Bonus* b = meter.Get(); b && b->firstBonus)
      b->firstBonus->sprite = full ? b->purpleBlob : b->blueBlob;
  };
  // The bar drains while the arm points at it.
  round.push_back(TutorialHand::Step([this, bar, meter, slot] {
    // The round opens by resetting what its later moves change, so it looks the same if it is
    // played more than once.
    if (Timer* t = bar.Get()) Fill(t->liquid, 1);
    if (Bonus* b = meter.Get()) {
      Fill(b->liquid, 0);
      SetShown(b->purpleButton, false);
    }
    slot(false);
  }));
  round.push_back(TutorialHand::GoTo(TutorialHand::At(timer->Owner()), 1.2f));
  round.push_back(TutorialHand::Step([this, bar] {
    Timer* t = bar.Get();
    if (!t || !t->liquid) return;
    engine::TweenOptions options;
    options.time = 2.5f;
    options.ease = engine::Ease::Linear;
    options.onUpdate = [bar](float v) {
      if (Timer* tt = bar.Get()) Fill(tt->liquid, v);
    };
    // The bar goes from full to 0.35 in 2.5 s while the arm stays there. The 2.7 s pause that
    // follows outlasts the tween by 0.2 s, so the arm leaves a bar that has come to rest.
    ValueTo(t->liquid->Owner(), 1, 0.35f, std::move(options));
  }));
  round.push_back(TutorialHand::Pause(2.7f));
  // Five right answers fill the lightning gauge, a fifth at a time.
  engine::SceneObject* gauge = bonus->liquid ? bonus->liquid->Owner().Parent() : nullptr;
  round.push_back(TutorialHand::GoTo(TutorialHand::At(gauge ? *gauge : bonus->Owner()), 1.0f));
  for (int i = 1; i <= 5; ++i) {
    // Each step captures its own i by value, so the third sets the gauge to 0.6 and the fifth to
    // 1. By reference they would read a loop variable that is gone when they run.
    round.push_back(TutorialHand::Step([meter, i] {
      if (Bonus* b = meter.Get()) Fill(b->liquid, 0.2f * static_cast<float>(i));
    }));
    round.push_back(TutorialHand::Pause(0.45f));
  }
  round.push_back(TutorialHand::Step([this, meter, slot] {
    Bonus* b = meter.Get();
    if (!b) return;
    // The full gauge turns into one stored bonus: the liquid drops to 0 as the slot goes purple
    // and the button appears.
    Fill(b->liquid, 0);
    slot(true);
    SetShown(b->purpleButton, true);
    PlayEffect(b->fillSnd);
  }));
  round.push_back(TutorialHand::Pause(0.8f));
  // The arm taps the lightning: the time comes back.
  const std::function<engine::Vector3()> button = bonus->purpleButton
                                                      ? TutorialHand::At(*bonus->purpleButton.Get())
                                                      : TutorialHand::At(bonus->Owner());
  round.push_back(TutorialHand::GoTo(button, 1.0f));
  round.push_back(TutorialHand::Touch([this, bar, meter, slot] {
    if (Bonus* b = meter.Get()) SetShown(b->purpleButton, false);
    slot(false);
    Timer* t = bar.Get();
    if (!t || !t->liquid) return;
    PlayEffect(t->refillSnd);
    engine::TweenOptions options;
    options.time = Timer::kRefillTime;
    options.ease = engine::Ease::OutCubic;
    options.onUpdate = [bar](float v) {
      if (Timer* tt = bar.Get()) Fill(tt->liquid, v);
    };
    // Starts at 0.35, where the draining tween above ended, so the bar rises without a jump. Both
    // numbers must be changed together.
    ValueTo(t->liquid->Owner(), 0.35f, 1, std::move(options));
  }));
  round.push_back(TutorialHand::Lift());
  round.push_back(TutorialHand::Pause(1.6f));
  return round;
}

void BaseGame::ClearTutorial(int entry) {
  if (entry != 0 || IsReview()) return;
  if (Timer* timer = timerScript.Get()) {
    // The tween is stopped before the bar is filled; one still running from the drain or the
    // refill would write its own amount over the full bar.
    if (timer->liquid) Tweens().Stop(timer->liquid->Owner());
    Fill(timer->liquid, 1);
  }
  if (Bonus* bonus = bonusScript.Get()) {
    Fill(bonus->liquid, 0);
    SetShown(bonus->purpleButton, false);
    if (bonus->firstBonus) bonus->firstBonus->sprite = bonus->blueBlob;
  }
  // As the scene opened them: the game shows them again when it starts.
  SetShown(timerScript, false);
  SetShown(bonusScript, false);
}

// Returns true only for the tap that ends the tutorial. In another phase, or while popup
// interaction is off, the tap is ignored and the observer stays, so a later tap can still do it.
// Once a tap counts, the observer is removed first and the scene is restored before the intro
// begins.
bool BaseGame::OnTutorialTap() {
  WindowManager* windows = WindowManager::Instance();
  if (phase_ != Phase::Tutorial || !windows || !windows->gamePopupInteractionEnabled) return false;
  Notifications().RemoveObserver(*this, NotificationNames::kOnTutorialTap);
  windows->DisableInteractionState();
  EndTutorial();
  SetShown(disablerOverlay, false);
  SetShown(tutorialRenderer, false);
  // Copied before SceneIntro runs, so the mark goes to the tutorial that was just on show,
  // whatever the intro does to shownTutorial_.
  const int shown = shownTutorial_;
  SceneIntro();
  MarkShownTutorialSeen(shown);
  return true;
}

void BaseGame::SceneIntro() {
  EnterPhase(Phase::Intro);
  SetShown(transitionIn, false);
}

// Begins the play itself: the time of play counts from here, and the observers for score, bonus
// and the popups' buttons are added here, so such notifications do not reach the game during the
// tutorial. Bar, bonus and their observers come in only when the game has a stage clock.
void BaseGame::InitGame() {
  playStartedAt_ = GetClock().Time();
  if (HasStageClock()) {
    SetShown(bonusScript, true);
    SetShown(timerScript, true);
    Observe(NotificationNames::kOnBonusTap, [this](const engine::Notification&) { OnBonusTap(); });
    Observe(NotificationNames::kOnTimerUp, [this](const engine::Notification&) { OnTimerUp(); });
    // Started after the kOnTimerUp observer is in place, so a run-out cannot be missed.
    if (Timer* timer = timerScript.Get()) timer->InitialiseTimerGUI(gameTimeLimit);
  }
  consecutiveHit = 0;
  score = 0;
  Observe(NotificationNames::kOnScoreAchieved,
          [this](const engine::Notification&) { OnScoreAchieved(); });
  Observe(NotificationNames::kOnBackToMap,
          [this](const engine::Notification& note) { OnBackToMap(note); });
  Observe(NotificationNames::kOnResumeGame,
          [this](const engine::Notification&) { OnResumeGame(); });
  Observe(NotificationNames::kOnReplayGame,
          [this](const engine::Notification&) { OnReplayGame(); });
  Observe(NotificationNames::kOnNextGame, [this](const engine::Notification&) { OnNextGame(); });
}

void BaseGame::StartGame() {
  SetShown(levelAlertOverlay, false);
  InitGame();
}

// ------------------------------------------------------------ the deck

BaseGame::CardPtr BaseGame::GetSortedCardByWeight() {
  // Deals the lightest card that can be shown: it moves from cardsOnDeck to cardsOnScreen and its
  // displayedTimes goes up by one. Callers must expect null, which is returned for an empty deck
  // and for a deck where no card can be shown.
  if (cardsOnDeck.empty()) {
    GetLog().Error("No card left on the deck of unit " + std::to_string(currentUnit));
    return nullptr;
  }
  // Stable, so cards of equal weight keep their order and a game plays the same twice.
  std::stable_sort(cardsOnDeck.begin(), cardsOnDeck.end(),
                   [](const CardPtr& a, const CardPtr& b) { return a->weight() < b->weight(); });
  // A card whose picture is missing could never be found on screen: the
  // lightest card that can be shown is dealt instead.
  const auto shown = std::find_if(cardsOnDeck.begin(), cardsOnDeck.end(),
                                  [this](const CardPtr& c) { return !CannotBeShown(*c); });
  // The cards passed over stay on the deck and are met again at the next deal; missingTold limits
  // the warning to one for each card.
  for (auto it = cardsOnDeck.begin(); it != shown; ++it) {
    if (!(*it)->missingTold)
      GetLog().Warning("The card " + (*it)->key + " has no picture and is not dealt");
    (*it)->missingTold = true;
  }
  if (shown == cardsOnDeck.end()) {
    GetLog().Error("No card with a picture left on the deck of unit " +
                   std::to_string(currentUnit));
    return nullptr;
  }
  // Copied before the erase, which makes the iterator invalid.
  CardPtr card = *shown;
  cardsOnDeck.erase(shown);
  cardsOnScreen.push_back(card);
  ++card->displayedTimes;
  return card;
}

// ------------------------------------------------------------ play

bool BaseGame::ChooseAndSayWord(const char* none) {
  // False means that no word was asked. While the game is not running, the whole question goes to
  // RunOrHoldBack, which during a pause keeps it, so AskQuestion starts afresh on resume instead
  // of a word being spoken over the pause popup.
  if (!IsRunning()) {
    RunOrHoldBack([this] { AskQuestion(); });
    return false;
  }
  // Checked before a card is picked, so no further word is spoken once the target is reached.
  if (gameWon) {
    OnTimerUp();
    return false;
  }
  // Only a card the child can see is asked for.
  std::vector<CardPtr> askable;
  for (const CardPtr& card : cardsOnScreen)
    if (!CannotBeShown(*card)) askable.push_back(card);
  if (askable.empty()) {
    GetLog().Error(none);
    return false;
  }
  GetLog().Info("ask");
  const int index = GetRandom().Range(0, static_cast<int>(askable.size()));
  currentCard = askable[static_cast<std::size_t>(index)];
  if (Speaker* speaker = speakerScript.Get()) speaker->Say(currentCard->key);
  NoteWordAsked();
  return true;
}

// Needed with each new word. PostAnswer measures from wordAskedAt_, and the two other values
// belong to the quiet watch: left alone, reminders for the last word would count towards the
// wiggle for this one.
void BaseGame::NoteWordAsked() {
  wordAskedAt_ = GetClock().Time();
  quietFor_ = 0;
  reminders_ = 0;
}

bool BaseGame::PaceGivesHints() { return GameRuntime::CurrentPace() != Pace::Book; }

// Called by Update every frame. It sums the frame times in quietFor_ while a word waits for an
// answer, and any press or interruption sets the sum back to zero, so only an unbroken quiet
// stretch of kReminderAfter has the word said again. After a reminder the sum starts from zero for
// the next one.
void BaseGame::WatchForAQuietChild() {
  const WindowManager* windows = WindowManager::Instance();
  const engine::Input& input = GetWorld()->Services().Get<engine::Input>();
  // Only a word that waits for the child counts: not while an answer plays
  // out, the game is paused, or a finger is on the screen.
  const bool waiting = IsRunning() && currentCard && windows && windows->gameInteractionEnabled;
  if (!waiting || input.PointerPressedThisFrame() || input.PointerHeld()) {
    quietFor_ = 0;
    return;
  }
  quietFor_ += DeltaTime();
  if (quietFor_ < kReminderAfter) return;
  quietFor_ = 0;
  ++reminders_;
  GetLog().Info("Reminder " + std::to_string(reminders_) + " for " + currentCard->key);
  SayWordAgain();
  // The holders of the asked card wiggle once reminders_ has reached kRemindersBeforeTheWiggle,
  // and with each reminder after that, unless the pace is Book. NoteWordAsked sets the count back
  // for a new word.
  if (reminders_ < kRemindersBeforeTheWiggle || !PaceGivesHints()) return;
  for (CardHolder* holder :
       {currentCard->characterHoldingThis.Get(), currentCard->cardHoldingThis.Get()})
    if (holder) holder->Wiggle();
}

// Reports one answer to the current word and adds it to the totals that LogStageEnd prints.
// Without a current word nothing is posted or counted.
void BaseGame::PostAnswer(bool right) const {
  if (!currentCard) return;
  AnsweredWord answer;
  answer.book = CurrentBookId();
  answer.unit = currentUnit;
  answer.unitType = unitType_;
  answer.stage = currentDifficulty;
  answer.wordKey = currentCard->key;
  answer.right = right;
  // The measure restarts after each answer, so a second try counts its own time only: wrong after
  // 4 s and right 3 s later post 4 and 3, and answeringSeconds_ grows by 7. A negative difference
  // is posted as 0.
  answer.seconds = std::max(0.0, GetClock().Time() - wordAskedAt_);
  wordAskedAt_ = GetClock().Time();
  answeringSeconds_ += answer.seconds;
  if (!right) ++misses_;
  GameRuntime::Answered().Post(answer);
}

bool BaseGame::CannotBeShown(const ZB_Card& card) const {
  // A unit none of whose pictures came is played with blank cards, as before:
  // there is nothing better to show.
  return card.pictureMissing &&
         std::any_of(overallCards.begin(), overallCards.end(),
                     [](const CardPtr& c) { return c->cardSprite != nullptr; });
}

void BaseGame::ScoreRightAnswer() {
  if (!currentCard) return;
  PostAnswer(true);
  ++consecutiveHit;
  ++rightAnswers_;
  if (HasStageClock()) {
    if (Bonus* bonus = bonusScript.Get()) bonus->AddLiquid(kBonusHitValue);
  }
  // value() is read before the card's counters change, so this answer is paid by the card's state
  // as it was when the child answered.
  score += currentCard->value();
  ++currentCard->correctTimes;
  if (LaterAnswersEarnLess()) currentCard->isAnswered = true;
  // Last: at the target the meter tells the game it is won.
  if (Score* meter = scoreScript.Get()) meter->UpdateScore(score);
}

void BaseGame::CountWrongAnswer() {
  PostAnswer(false);
  // Stays set for the rest of the game and costs achievement 1 in CheckEndGameAchievements, while
  // consecutiveHit only starts again from 0.
  mistakeIsMade = true;
  consecutiveHit = 0;
  if (HasStageClock()) {
    if (Bonus* bonus = bonusScript.Get()) bonus->RemoveBonusStreak();
  }
}

void BaseGame::SayWordAgain() {
  if (!currentCard) return;
  if (Speaker* speaker = speakerScript.Get()) speaker->SayAgain();
}

// Spends one stored bonus on time: the Bonus takes it away and the Timer gains
// kBonusTimerIncreaseValue. The tap counts only while the game is running and its buttons are
// live.
void BaseGame::OnBonusTap() {
  const WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameUIInteractionEnabled) return;
  // A tap with nothing stored, or once the game is won or over, spends nothing.
  if (!currentUser || currentUser->currentBonus <= 0 || !IsRunning() || gameWon) {
    GetLog().Info("Bonus tap ignored");
    return;
  }
  // Kept until the end of the game, where it withholds the achievement for doing without a bonus.
  hasUsedBonus = true;
  if (Bonus* bonus = bonusScript.Get()) bonus->UseBonus();
  if (Timer* timer = timerScript.Get()) timer->AddLiquid(kBonusTimerIncreaseValue);
}

// Notes the win and stops the bar, but does not end the game. The end comes when the next question
// is due: ChooseAndSayWord sees gameWon and calls OnTimerUp.
void BaseGame::OnScoreAchieved() {
  // The meter tells on every update at the target; the first one counts.
  if (gameWon) return;
  GetLog().Info("Target reached");
  if (HasStageClock()) {
    if (Timer* timer = timerScript.Get()) timer->PauseTimer();
    barWasDraining_ = false;  // stopped on purpose: a resume leaves it stopped
  }
  gameWon = true;
}

// Runs the step now, keeps it during a pause, or drops it in any other phase. There is room for
// one step only: a second one held back in the same pause replaces the first. SlowResume runs the
// one that is kept.
void BaseGame::RunOrHoldBack(std::function<void()> step) {
  if (!step) return;
  if (IsRunning()) {
    step();
    return;
  }
  // Before the first word nothing waits, and after the end nothing is left to do.
  if (!IsPaused()) return;
  if (MethodToCall) GetLog().Warning("A held-back step was replaced by a later one");
  MethodToCall = std::move(step);
}

const char* BaseGame::PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Opening: return "opening";
    case Phase::Tutorial: return "tutorial";
    case Phase::Intro: return "intro";
    case Phase::Running: return "running";
    case Phase::Paused: return "paused";
    case Phase::Resuming: return "resuming";
    case Phase::Ended: return "ended";
    case Phase::Leaving: return "leaving";
  }
  return "?";
}

// Entering the current phase again changes nothing, so it does not lose a held step. Each real
// change is logged with both names, which gives the log the whole course of a game.
void BaseGame::EnterPhase(Phase next) {
  if (next == phase_) return;
  GetLog().Info(std::string("Game ") + PhaseName(phase_) + " -> " + PhaseName(next));
  phase_ = next;
  // Only a pause keeps a step for later; any other way on forgets it.
  if (!IsPaused()) MethodToCall = nullptr;
}

void BaseGame::PauseGame() {
  if (!IsRunning()) return;
  SetShown(disablerOverlay, true);
  PlayClick();
  // From here on, steps that animations or sounds finish with are held back by RunOrHoldBack
  // instead of running behind the popup.
  EnterPhase(Phase::Paused);
  if (WindowManager* windows = WindowManager::Instance()) windows->ShowPopup();
  if (PausePopup* popup = pausePopup.Get()) {
    popup->UpdateDisplay();
    popup->Owner().SetActive(true);
  }
  // Only a bar that was draining is started again on resume.
  if (HasStageClock()) {
    if (Timer* timer = timerScript.Get()) {
      // Read before PauseTimer is called, so it tells how the bar stood at the moment of the
      // pause. The round timer of a review uses the same flag below.
      barWasDraining_ = timer->timerStarted;
      timer->PauseTimer();
    }
  }
  if (IsReview()) {
    if (RoundTimer* timer = roundTimerScript.Get()) {
      barWasDraining_ = timer->timerStarted;
      timer->PauseTimer();
    }
  }
}

// The first half of resuming: the overlay goes now, but play starts only when SlowResume runs
// after kResumeDelay. The phase check makes a second resume notification do nothing, so one pause
// leads to one SlowResume.
void BaseGame::OnResumeGame() {
  if (phase_ != Phase::Paused) return;
  EnterPhase(Phase::Resuming);
  PlayClick();
  SetShown(disablerOverlay, false);
  Invoke("SlowResume", kResumeDelay, [this] { SlowResume(); });
}

void BaseGame::SlowResume() {
  if (phase_ != Phase::Resuming) return;
  // Taken before the phase changes, which forgets any held step.
  std::function<void()> step = std::move(MethodToCall);
  // A moved-from std::function is valid but its content is unspecified, so the member is emptied
  // by hand.
  MethodToCall = nullptr;
  EnterPhase(Phase::Running);
  if (WindowManager* windows = WindowManager::Instance()) windows->RevertInteractionState();
  if (barWasDraining_) {
    if (HasStageClock()) {
      if (Timer* timer = timerScript.Get()) timer->StartTimer();
    }
    if (IsReview()) {
      if (RoundTimer* timer = roundTimerScript.Get()) timer->StartTimer();
    }
  }
  barWasDraining_ = false;
  // Last, once the phase is Running, interaction is restored and the bar drains again. Run any
  // earlier, a held question would find the game not running and would not be asked.
  if (step) step();
}

void BaseGame::Update() {
  // The device's back key pauses the game as its pause button does: a child
  // who presses it by mistake loses nothing, and the map leads on from there.
  if (GetWorld()->Services().Get<engine::Input>().KeyReleasedThisFrame(engine::Key::Escape)) {
    const WindowManager* windows = WindowManager::Instance();
    if (windows && windows->gameUIInteractionEnabled && IsRunning()) PauseGame();
  }
  WatchForAQuietChild();
}

// ------------------------------------------------------------ the end

bool BaseGame::BeginEnd() {
  // Lets one caller through: after the first end it returns false, and the caller must then do
  // nothing more. The steps below stop the music and whichever timers the scene has.
  if (HasEnded()) return false;
  EnterPhase(Phase::Ended);
  GetLog().Info("Timer Up");
  SetShown(disablerOverlay, true);
  if (engine::AudioSource* source = aSource.Get()) source->Stop();
  if (Timer* timer = timerScript.Get()) timer->PauseTimer();
  if (RoundTimer* timer = roundTimerScript.Get()) timer->PauseTimer();
  if (WindowManager* windows = WindowManager::Instance()) windows->ShowPopup();
  return true;
}

// The common end for a bar that ran out and for a game that was won. The achievement check comes
// before the popup is filled, because it collects the pictures in runtimeAchievements that the
// popup is given.
void BaseGame::OnTimerUp() {
  // The bar's run-out and a won game's next question may both arrive: one end.
  if (!BeginEnd()) return;
  // The last answer can pass the target: 105 points against a goal of 100 are shown as 100/100.
  score = std::min(score, currentGoal);
  GameEndPopup* popup = gameEndPopup.Get();
  bool stageClear = false;
  if (currentDifficulty >= 2) {
    LogStageEnd();
    CheckEndGameAchievements();
    if (currentDifficulty == 3) {
      // Chosen by the stage alone, not by the score, which the popup is given along with the goal.
      popup = stageClearPopup.Get();
      stageClear = true;
    }
  }
  if (!popup) {
    GetLog().Error("No end popup in this scene");
    return;
  }
  GetLog().Info("End popup " + popup->Owner().Name() + ": " + std::to_string(score) + "/" +
                std::to_string(currentGoal) + ", " + std::to_string(runtimeAchievements.size()) +
                " achievements" + (stageClear ? ", stage clear" : ""));
  popup->UpdateDisplay(score, currentGoal, runtimeAchievements, stageClear);
  popup->Owner().SetActive(true);
}

// Seconds are cut to whole numbers, not rounded: 59.9 s is written as 59. The time given is added
// only when the game has a stage clock.
void BaseGame::LogStageEnd() const {
  std::string line = "Stage " + std::to_string(currentDifficulty) + " ended at " +
                     std::to_string(score) + "/" + std::to_string(currentGoal) + " points after " +
                     std::to_string(static_cast<long>(GetClock().Time() - playStartedAt_)) +
                     " s of play (" + std::to_string(rightAnswers_) + " right, " +
                     std::to_string(misses_) + " missed, " +
                     std::to_string(static_cast<long>(answeringSeconds_)) + " s answering)";
  if (HasStageClock()) line += ", " + std::to_string(static_cast<long>(gameTimeLimit)) + " s given";
  line += std::string(" (") + PaceName(pace_) + ")";
  GetLog().Info(line);
}

// Returns true only when the achievement is newly earned, which callers use to decide whether to
// save. The record is marked before the picture is looked up, so a missing picture costs the popup
// an image but not the player the award.
bool BaseGame::Award(int index) {
  if (!currentUser || !currentUser->achievements ||
      index >= static_cast<int>(currentUser->achievements->size())) {
    GetLog().Error("Achievement " + std::to_string(index) + " is not in the player's record");
    return false;
  }
  std::int32_t& earned = (*currentUser->achievements)[static_cast<std::size_t>(index)];
  if (earned != 0) return false;
  earned = 1;
  if (static_cast<std::size_t>(index) < allAchievementSprites.size() &&
      allAchievementSprites[static_cast<std::size_t>(index)]) {
    runtimeAchievements.push_back(allAchievementSprites[static_cast<std::size_t>(index)]);
  } else {
    GetLog().Error("No picture for achievement " + std::to_string(index));
  }
  return true;
}

// Units count from 1 and the list from 0: unit 7 sets entry 6. True only when the mark is new; a
// unit outside the list is logged and changes nothing.
bool BaseGame::MarkCompleted(int unit) {
  if (!currentUser || !currentUser->completedUnits || unit < 1 ||
      unit > static_cast<int>(currentUser->completedUnits->size())) {
    GetLog().Error("Unit " + std::to_string(unit) + " has no place in the completed units");
    return false;
  }
  std::int32_t& done = (*currentUser->completedUnits)[static_cast<std::size_t>(unit - 1)];
  if (done == 1) return false;
  done = 1;
  return true;
}

void BaseGame::CheckEndGameAchievements() {
  if (!currentUser) return;
  bool changed = false;
  // A game with no right answer was not played: nothing earned for how it was played.
  if (rightAnswers_ > 0) {
    // The |= operator evaluates its right side each time, so each Award call runs even when an
    // earlier one has already set changed. A || chain would skip the later awards.
    if (currentUser->currentBonus == UserData::kMaxBonus) changed |= Award(0);
    // Without a clock there is no bonus to do without and no time to have left.
    if (!hasUsedBonus && PaceRunsOut(pace_)) changed |= Award(kWithoutBonusAchievement);
    if (!mistakeIsMade) changed |= Award(1);
  }
  if (const Timer* timer = timerScript.Get();
      timer && PaceRunsOut(pace_) && timer->HasHalfTimeLeft())
    changed |= Award(kHalfTimeLeftAchievement);
  if (currentDifficulty == 3) {
    const GameManager* game = GameManager::Instance();
    // Marked before the completion awards are checked, because they count the completed units and
    // this one must be among them.
    MarkCompleted(game ? game->selectedUnit : currentUnit);
    AwardCompletionAchievements();
    changed = true;  // the unit's mark is kept whatever the end check found
  }
  if (changed) SaveProgress();
}

// Counts the entries equal to 1 in the player's list and compares them with the numbers in the
// achievement definitions, so the result rests on the stored marks and not on this game. Without a
// GameManager, defined is 0 and both branches log an error without touching game.
bool BaseGame::AwardCompletionAchievements() {
  if (!currentUser) return false;
  const GameManager* game = GameManager::Instance();
  const auto n = currentUser->completedUnits ? std::count(currentUser->completedUnits->begin(),
                                                          currentUser->completedUnits->end(), 1)
                                             : 0;
  const std::size_t defined = game ? game->achievements.size() : 0;
  bool changed = false;
  if (defined > 9) {
    if (n >= game->achievements[9].complete) changed |= Award(9);
  } else {
    GetLog().Error("Achievement 9 is not defined");
  }
  if (defined > 10) {
    if (n > game->achievements[10].complete) changed |= Award(10);
  } else {
    GetLog().Error("Achievement 10 is not defined");
  }
  return changed;
}

bool BaseGame::SaveProgress() {
  if (currentUser == &ownRecord_) {
    GetLog().Error("Progress not saved: no player record");
    return false;
  }
  return UserDataManager::SaveUserData();
}

void BaseGame::PlayClick() { PlayEffect(clickSnd); }

// A sound that fails must not break the step that plays it, so exceptions from the audio are
// logged and turned into null. Null also comes back without a clip or an audio manager, so callers
// that keep the sound must test it, as EndTutorial does.
std::shared_ptr<Sound> BaseGame::PlayEffect(const std::shared_ptr<const engine::AudioClip>& clip) {
  AudioManager* audio = AudioManager::Main();
  if (!audio || !clip) return nullptr;
  try {
    return audio->PlayNewSound(clip, false, false, {});
  } catch (const std::exception& e) {
    GetLog().Warning("The sound " + clip->Name() + " not played: " + e.what());
    return nullptr;
  }
}

void BaseGame::SetShown(engine::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// ------------------------------------------------------------ the way on

void BaseGame::CannotPlay(const std::string& reason, const std::string& why,
                          const std::string& notice) {
  GetLog().Error("This game cannot be played: " + why + "; back to the map");
  // The notice is posted before BeginLeave is asked, so the reason is told even when the scene is
  // already being left.
  GameRuntime::Notices().Post(reason, notice);
  if (engine::World* world = GetWorld()) GrownUpNotice::Ensure(*world);
  if (!BeginLeave()) return;
  ChangeSceneTo(WindowManager::GameScenes::levelselection);
}

void BaseGame::CannotDeal(const std::string& why) {
  CannotPlay(
      "cannot-deal", why + " (unit " + std::to_string(currentUnit) + ")",
      "This game could not show its picture cards, so it cannot be played. The book's "
      "content may be damaged: reinstalling the book or the game may help. Back to the map.");
}

bool BaseGame::BeginLeave() {
  // CannotPlay, OnBackToMap and OnNextGame all ask here first and stop on false, so two quick taps
  // cannot advance the player twice or change the scene twice.
  if (phase_ == Phase::Leaving) {
    GetLog().Warning("The scene is being left already");
    return false;
  }
  EnterPhase(Phase::Leaving);
  return true;
}

void BaseGame::OnBackToMap(const engine::Notification& note) {
  // Read before BeginLeave, which sets the phase to Leaving and would make this false every time.
  const bool ended = phase_ == Phase::Ended;
  if (!BeginLeave()) return;
  GameManager* game = GameManager::Instance();
  PlayClick();
  // A review counts as finished once it has ended, whichever popup button sent the note. The other
  // games need the name "won" and, in the check below, stage 3: leaving after a won stage 1 saves
  // the record but completes no unit.
  if (note.Get("name") == "won" || (IsReview() && ended)) {
    GetLog().Info("need to save level");
    if (game && (IsReview() || game->selectedDifficulty == 3)) {
      // A finished unit on the player's furthest node moves the player on as
      // the next button would; the map then opens on the new node.
      if (currentUser && currentUser->currentUnit == game->selectedUnit)
        AdvanceProgress();
      else
        MarkCompleted(game->selectedUnit);
    }
  }
  SaveProgress();
  ChangeSceneTo(WindowManager::GameScenes::levelselection);
}

// Moves the selection one step on and returns the unit type to play next, or -1 for the map. From
// unit 4, stage 1, it goes to stage 2 of the same unit; after the last stage, or after a review,
// to stage 1 of unit 5. The player's own currentUnit and currentStage follow only on the furthest
// unit, so replaying an earlier one does not move them.
int BaseGame::AdvanceProgress() {
  GameManager* game = GameManager::Instance();
  if (!game || !currentUser) return -1;
  UserData& user = *currentUser;
  if (IsReview()) {
    MarkCompleted(game->selectedUnit);
    game->selectedDifficulty = 1;
  } else {
    ++game->selectedDifficulty;
    if (game->selectedDifficulty <= UserData::kStageCount) {
      // The stage is only ever raised here: replaying stage 1 on the furthest unit selects stage 2
      // but leaves a currentStage of 3 as it is.
      if (user.currentUnit == game->selectedUnit && user.currentStage < game->selectedDifficulty)
        user.currentStage = game->selectedDifficulty;
      game->currentUnitType = unitType_;
      return unitType_;
    }
    game->selectedDifficulty = 1;
    MarkCompleted(game->selectedUnit);
  }
  const int next = game->FindNextUnitType(game->selectedUnit);
  // The last node is accepted although it is none of the game types, so the selection may move
  // onto it. The range test relies on the game types lying between kSingleTap and kReview; a type
  // added outside that range would be turned away.
  const bool known =
      next == LevelLine::kLastNode || (next >= LevelLine::kSingleTap && next <= LevelLine::kReview);
  // Done before the type is judged: a finished unit stays finished even when no game plays the one
  // after it. In that case only the selection stays behind.
  if (user.currentUnit == game->selectedUnit) {
    user.currentStage = game->selectedDifficulty;
    user.currentUnit = game->selectedUnit + 1;
  }
  if (!known) {
    // No game plays it: the map, with the selection where it was.
    GetLog().Error("The unit after " + std::to_string(game->selectedUnit) + " has type " +
                   std::to_string(next) + ", which no game plays; back to the map");
    return -1;
  }
  ++game->selectedUnit;
  game->currentUnitType = next;
  return next;
}

void BaseGame::OnNextGame() {
  if (!BeginLeave()) return;
  PlayClick();
  const int next = AdvanceProgress();
  // Saved after the progress has moved and before the scene changes, so the record already holds
  // the new unit and stage.
  SaveProgress();
  if (next == -1) {
    ChangeSceneTo(WindowManager::GameScenes::levelselection);
    return;
  }
  // Tells the next scene's Start to skip the moving wipe. It is not set when AdvanceProgress
  // returned -1 and the map follows.
  if (GameManager* game = GameManager::Instance()) game->isReloading = true;
  ChangeSceneTo(GameSceneFor(next));
}

// A type without a game scene, such as the last node, leads to the map.
WindowManager::GameScenes BaseGame::GameSceneFor(int unitType) {
  switch (unitType) {
    case LevelLine::kSingleTap: return WindowManager::GameScenes::game1;
    case LevelLine::kDragAndDrop: return WindowManager::GameScenes::game2;
    case LevelLine::kDoubleTap: return WindowManager::GameScenes::game3;
    case LevelLine::kReview: return WindowManager::GameScenes::game4;
    default: return WindowManager::GameScenes::levelselection;
  }
}

void BaseGame::ChangeSceneTo(WindowManager::GameScenes scene) {
  GetLog().Info("Change scene to " + WindowManager::SceneName(static_cast<std::int32_t>(scene)));
  WindowManager::ChangeScene(scene);
}
