#include "minigames/ReviewGame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <utility>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NotificationNames.h"
#include "core/WindowManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenEngine.h"
#include "game/PaceTimes.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"

namespace {

// Index of the review's entry in tutorialStatus: 0 there means the tutorial is still due, 1 that
// it was dismissed. A list of four entries or fewer has no such entry, and then no tutorial is
// shown.
constexpr int kReviewTutorial = 4;
constexpr int kTwoBeltUnit = 12;  // the first book line's review with two belts

bool IsFirstBookLine(const UserData& user) {
  std::string book = user.bookId.value_or("");
  // The character goes through unsigned char because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(book.begin(), book.end(), book.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return book.find("kx") != std::string::npos;
}

void SetAlpha(engine::Image* image, float alpha) {
  if (image) image->color.a = alpha;
}

}  // namespace

// ------------------------------------------------------------ scene start

void ReviewGame::Start() {
  // Bad scene values are told once here; the play then skips what is missing.
  if (musicLoops.size() < static_cast<std::size_t>(kMusicLoopCount))
    GetLog().Error("The review has " + std::to_string(musicLoops.size()) + " music loops of " +
                   std::to_string(kMusicLoopCount));
  if (achievementAlerts.size() < static_cast<std::size_t>(kAlertCount))
    GetLog().Error("The review has " + std::to_string(achievementAlerts.size()) +
                   " achievement banners of " + std::to_string(kAlertCount));
  if (contraptions.size() < static_cast<std::size_t>(kContraptionCount))
    GetLog().Error("The review's machine has " + std::to_string(contraptions.size()) +
                   " pieces of " + std::to_string(kContraptionCount));
  if (lifeSprites.size() < 2) GetLog().Error("The review has no pictures for a life held and lost");
  alertWarned_.assign(kAlertCount, false);
  BaseGame::Start();
  if (static_cast<int>(overallCards.size()) < RobotCount())
    GetLog().Warning("Unit " + std::to_string(currentUnit) + " has " +
                     std::to_string(overallCards.size()) + " cards for " +
                     std::to_string(RobotCount()) + " robots; the belts carry what there is");
}

void ReviewGame::InitScene() {
  if (currentUser && IsFirstBookLine(*currentUser)) hasMultipleBelts = currentUnit == kTwoBeltUnit;
  needToShowTut = currentUser && currentUser->tutorialStatus &&
                  currentUser->tutorialStatus->size() > static_cast<std::size_t>(kReviewTutorial) &&
                  (*currentUser->tutorialStatus)[kReviewTutorial] == 0;
  shownTutorial_ = needToShowTut ? kReviewTutorial : -1;
  SetShown(disablerOverlay, needToShowTut);
  SetShown(tutorialRenderer, needToShowTut);
  SetShown(reviewEndPopup, false);
  SetShown(achievementAlertSprite, false);
  SetShown(multiplierSprite, false);
  LoadCharacters();
  BaseGame::InitScene();
}

void ReviewGame::LoadCharacters() {
  const int n = RobotCount();
  characters.assign(static_cast<std::size_t>(n), nullptr);
  charNum = 0;
  std::vector<std::shared_ptr<const engine::Template>> templates;
  if (const GameManager* game = GameManager::Instance()) {
    for (const auto& t : game->AllCharacters)
      if (t) templates.push_back(t);
    if (templates.size() < game->AllCharacters.size())
      GetLog().Error(std::to_string(game->AllCharacters.size() - templates.size()) +
                     " robot templates are missing; the review uses the others");
  }
  if (templates.empty()) GetLog().Error("No robot templates: the review has no robots to show");
  // In turn from the first, wrapping round, so each robot appears about as often.
  for (int i = 0; i < n; ++i)
    InitCharacter(templates.empty() ? nullptr
                                    : templates[static_cast<std::size_t>(i) % templates.size()]);
  Observe(NotificationNames::kOnCharacterTap,
          [this](const engine::Notification& note) { OnCharacterTap(note); });
  Observe(NotificationNames::kOnCharacterAnimEnd,
          [this](const engine::Notification& note) { OnCharacterAnimEnd(note); });
}

void ReviewGame::InitCharacter(std::shared_ptr<const engine::Template> gO) {
  if (charNum >= static_cast<int>(characters.size())) {
    GetLog().Error("No room for another robot in the review");
    return;
  }
  // A missing template still fills its slot, so the pool never waits for it.
  characters[static_cast<std::size_t>(charNum)] = std::move(gO);
  ++charNum;
}

void ReviewGame::CheckTutorialDisplay() {
  // Copied before the base call, so the choice rests on the state at entry. With a tutorial due,
  // the robots wait for OnTutorialTap to place them.
  const bool tutorial = needToShowTut;
  BaseGame::CheckTutorialDisplay();
  if (!tutorial) PlaceCharacters();
}

bool ReviewGame::OnTutorialTap() {
  // A second tap in the same frame is refused by the base: one pool only.
  if (!BaseGame::OnTutorialTap()) return false;
  // The tutorial put the robots on the belts already, unless it could not
  // yet; the review then starts as it would have from the tap.
  if (!poolBuilt_)
    PlaceCharacters();
  else if (static_cast<int>(charactersInScene.size()) >= StartCount())
    ScheduleStart();
  return true;
}

void ReviewGame::SetUpTutorial(int entry) {
  if (entry != kReviewTutorial) return;
  ShowTheBeltsInUse();
  PlaceCharacters();
}

void ReviewGame::ChooseTutorialRobot() {
  tutorialRobot_ = {};
  // The robot nearest the middle, so the arm meets it well inside the screen.
  float best = kTutorialReach;
  for (const RobotHandle& handle : charactersInScene) {
    Robot* robot = handle.Get();
    if (!robot || !robot->cardHeld || !robot->Owner().ActiveInHierarchy()) continue;
    const float from = std::abs(robot->Owner().GetTransform().Position().x);
    if (from < best) {
      best = from;
      tutorialRobot_ = handle;
    }
  }
}

BaseGame::CardPtr ReviewGame::TutorialCard() const {
  const Robot* robot = tutorialRobot_.Get();
  return robot ? robot->cardHeld : nullptr;
}

std::vector<TutorialHand::Move> ReviewGame::TutorialRound(int entry) {
  std::vector<TutorialHand::Move> round;
  if (entry != kReviewTutorial) return round;
  round.push_back(TutorialHand::Step([this] {
    ChooseTutorialRobot();
    SayTutorialWord();
  }));
  round.push_back(TutorialHand::Pause(1.3f));
  // Followed as it rides: the arm meets the card where it is at each frame.
  const auto card = [this] {
    const Robot* robot = tutorialRobot_.Get();
    if (!robot) return tutorialHand ? tutorialHand->restAt : engine::Vector3{};
    const engine::SpriteRenderer* picture = robot->picObj.Get();
    // Low on the card, so the arm leaves most of the picture to be seen.
    return (picture ? picture->Owner() : robot->Owner()).GetTransform().Position() +
           engine::Vector3{0, -kTutorialTapBelow, 0};
  };
  round.push_back(TutorialHand::GoTo(card, 1.4f));
  round.push_back(TutorialHand::Touch([this] {
    if (Robot* robot = tutorialRobot_.Get()) robot->playAnimation("correct");
  }));
  round.push_back(TutorialHand::Lift());
  round.push_back(TutorialHand::GoTo(card, 1.2f));
  return round;
}

void ReviewGame::SceneIntro() {
  BaseGame::SceneIntro();
  if (engine::Image* banner = levelAlertOverlay.Get()) {
    banner->Owner().SetActive(true);
    engine::TweenOptions options;
    options.time = girderTweenTime;
    options.ease = engine::Ease::OutBack;
    ScaleTo(banner->Owner(), {.x = 1, .y = 1}, std::move(options));
  }
  ShowTheBeltsInUse();
}

void ReviewGame::ShowTheBeltsInUse() {
  if (!hasMultipleBelts) {
    SetShown(Contraption(6), false);
    SetShown(Contraption(7), false);
  }
}

// Gives null for an index past the list as well as for an empty handle, so callers need one check.
// The pieces are used by position: 0 to 2 are wheels, 3 is the pulsing part, 4 and 5 the upper
// belt's surface, 6 and 7 the lower one's.
engine::SceneObject* ReviewGame::Contraption(std::size_t index) const {
  return index < contraptions.size() ? contraptions[index].Get() : nullptr;
}

// ------------------------------------------------------------ the pool

void ReviewGame::PlaceCharacters() {
  if (poolBuilt_) {
    GetLog().Warning("The robots are on their way already");
    return;
  }
  if (charNum < RobotCount()) {
    Invoke("PlaceCharacters", kPoolRetry, [this] { PlaceCharacters(); });
    return;
  }
  poolBuilt_ = true;
  characterPool.clear();
  engine::SceneObject* parent = canvas.Get();
  engine::Scene* scene = parent ? parent->GetScene() : Owner().GetScene();
  if (!parent) GetLog().Error("The review has no parent for its robots");
  for (const auto& t : characters) {
    if (!t || !scene) continue;
    engine::SceneObject& copy = scene->Instantiate(t->Root(), parent);
    copy.SetActive(false);
    // Numbered, so each copy has a path of its own.
    copy.SetName("Robot" + std::to_string(characterPool.size() + 1));
    Robot* robot = copy.GetComponent<Robot>();
    if (!robot) {
      GetLog().Error("The template " + t->Name() + " holds no robot");
      continue;
    }
    characterPool.emplace_back(robot);
  }
  GetLog().Info("Pool initialised with " + std::to_string(characterPool.size()));
  if (characterPool.empty() || overallCards.empty()) {
    CannotDeal(characterPool.empty() ? "no robot could be made to ride the belts"
                                     : "the review has no cards to deal");
    return;
  }
  charactersInScene.clear();
  PlaceACharacter(true);
  if (hasMultipleBelts) PlaceACharacter(false);
  FillBelts();
  conveyorRunning = true;
  if (engine::SceneObject* piece = Contraption(3)) {
    engine::TweenOptions options;
    options.time = 1;
    options.ease = engine::Ease::Linear;
    options.loop = engine::LoopType::PingPong;
    ScaleTo(*piece, {.x = 1.2f, .y = 0.95f}, std::move(options));
  }
}

void ReviewGame::FillBelts() {
  // A child should not watch an empty belt fill: the robots stand where they
  // would be once it had, and the word follows the banner's entrance.
  filling_ = true;
  const auto steps = static_cast<int>(kLongestFill / engine::Clock::kFixedStep);
  for (int k = 0; k < steps && static_cast<int>(charactersInScene.size()) < StartCount(); ++k)
    MoveConveyor(static_cast<float>(engine::Clock::kFixedStep));
  filling_ = false;
  // Short of robots (missing templates): the belts go on filling as they run.
  if (static_cast<int>(charactersInScene.size()) < StartCount()) return;
  // Filled for the tutorial: its tap starts the review.
  if (CurrentPhase() == Phase::Tutorial) return;
  ScheduleStart();
}

void ReviewGame::ScheduleStart() {
  startPending_ = true;
  Invoke("StartReview", girderTweenTime + kBannerHold, [this] {
    startPending_ = false;
    if (!HasStarted() && !HasEnded() && !currentCard) StartGame();
  });
}

// Number of robots that must be on the belts before the first question. It is capped by the card
// list, since no robot enters without a card and a higher count might never be reached: with 2
// cards and a threshold of, say, 3, two robots are enough. The floor of 1 keeps an empty belt from
// starting the game.
int ReviewGame::StartCount() const {
  const int threshold = hasMultipleBelts ? kTwoBeltStart : kOneBeltStart;
  return std::max(1, std::min(threshold, static_cast<int>(overallCards.size())));
}

void ReviewGame::PlaceACharacter(bool onTop) {
  const engine::Vector2 spawn = onTop ? belt1SpawnPos : belt2SpawnPos;
  RobotHandle& last = onTop ? lastItemOnRight : lastItemOnLeft;
  if (Robot* back = charToReposition.Get()) {
    back->Owner().GetTransform().SetLocalPosition({spawn.x, spawn.y, 0});
    last = charToReposition;
    charToReposition = nullptr;
    return;
  }
  if (characterPool.empty()) {
    // Told when it starts, not at every step it lasts.
    if (!poolEmptyLogged_) GetLog().Info("Nothing in pool " + std::to_string(characterPool.size()));
    poolEmptyLogged_ = true;
    return;
  }
  poolEmptyLogged_ = false;
  if (cardsOnDeck.empty()) {
    // A short card list: the belt waits for a card to come back.
    if (!deckEmptyLogged_)
      GetLog().Info("No card on the deck: no robot enters until one comes back");
    deckEmptyLogged_ = true;
    return;
  }
  deckEmptyLogged_ = false;
  CardPtr card = GetSortedCardByWeight();
  if (!card) return;
  const int pick = GetRandom().Range(0, static_cast<int>(characterPool.size()));
  RobotHandle handle = characterPool[static_cast<std::size_t>(pick)];
  Robot* robot = handle.Get();
  characterPool.erase(characterPool.begin() + pick);
  if (!robot) {
    ReplaceCardBackOf(card);
    return;
  }
  robot->Owner().SetActive(true);
  robot->playAnimation("forceflipon");
  robot->Owner().GetTransform().SetLocalPosition({spawn.x, spawn.y, 0});
  last = handle;
  ShowCard(*robot, *card);
  card->characterHoldingThis = robot;
  robot->cardHeld = card;
  charactersInScene.push_back(handle);
  // Once only: a word missing later (nothing to ask) must not restart the scores.
  if (!filling_ && !startPending_ && !HasStarted() && !currentCard &&
      CurrentPhase() != Phase::Tutorial &&
      static_cast<int>(charactersInScene.size()) >= StartCount())
    StartGame();
}

// Moves a card from the screen list to the deck. It must not be called for a card already on the
// deck, because nothing here stops a second entry.
void ReviewGame::ReplaceCardBackOf(const CardPtr& card) {
  std::erase(cardsOnScreen, card);
  cardsOnDeck.push_back(card);
  card->characterHoldingThis = nullptr;
}

void ReviewGame::ReplaceCardBack(Robot& thisCharacter) {
  // A robot can be without a card, for instance when ReplaceAndAsk got no next one for it; then
  // nothing goes back to the deck.
  if (CardPtr card = std::move(thisCharacter.cardHeld)) ReplaceCardBackOf(card);
  thisCharacter.cardHeld = nullptr;
}

// A card whose picture has not come yet is shown by its key; OnCardSpriteLoad hands the picture
// over when it arrives.
void ReviewGame::ShowCard(Robot& robot, const ZB_Card& card) {
  if (card.cardSprite)
    robot.SetCardTexture(card.cardSprite);
  else
    robot.InitialiseCard(card.key);
}

float ReviewGame::X(const Robot& robot) { return robot.Owner().GetTransform().LocalPosition().x; }

// ------------------------------------------------------------ the belts

void ReviewGame::FixedUpdate() {
  // The belts carry what the child looks for, so a window draws them as
  // often as their speed needs to look smooth while they run (the wheels'
  // rims go slower than the belts); behind the end popup they are scenery.
  SetUpdateMotion(!conveyorRunning ? engine::Motion::Still
                  : HasEnded()     ? engine::Motion::Looping
                                   : engine::Motion::Moving,
                  std::abs(conveyorSpeed));
  if (conveyorRunning) MoveConveyor(DeltaTime());
}

// Moves two neighbouring pieces and sends the one that has gone a full tile to the other side of
// its partner. With a tile of 10, say, and leftward movement, a piece reaching -10 while the other
// is at 0 is put at 10. Measuring from the partner, not from a fixed point, keeps the seam closed
// even when a step overshoots.
void ReviewGame::ScrollSurface(std::size_t first, float d, bool leftwards) {
  engine::SceneObject* a = Contraption(first);
  engine::SceneObject* b = Contraption(first + 1);
  if (!a || !b) return;
  const float step = leftwards ? -d : d;
  const auto shift = [step](engine::SceneObject& o) {
    engine::Vector3 at = o.GetTransform().LocalPosition();
    o.GetTransform().SetLocalPosition({at.x + step, at.y, 0});
  };
  // Both pieces move before either wraps; otherwise the first would be placed against the
  // partner's old position and end up one step off.
  shift(*a);
  shift(*b);
  // The two pictures take turns, one tile apart, so the surface never ends.
  const auto past = [leftwards](float x) { return leftwards ? x <= -kBeltTile : x >= kBeltTile; };
  const float tile = leftwards ? kBeltTile : -kBeltTile;
  const auto wrap = [&](engine::SceneObject& o, const engine::SceneObject& other) {
    engine::Vector3 at = o.GetTransform().LocalPosition();
    if (past(at.x))
      o.GetTransform().SetLocalPosition({other.GetTransform().LocalPosition().x + tile, at.y, 0});
  };
  wrap(*a, *b);
  wrap(*b, *a);
}

// One step of the belts. Leavers give back their robots and cards before the entries are checked,
// so a robot or card freed in this step can come in again at once.
void ReviewGame::MoveConveyor(float dt) {
  if (engine::SceneObject* wheel = Contraption(0)) wheel->GetTransform().Rotate(rotateSpeed);
  if (engine::SceneObject* wheel = Contraption(2)) wheel->GetTransform().Rotate(rotateSpeed * 2.0f);
  trackedGearTime -= dt;
  // Fifty steps of 0.02 s sum to a hair above a second in floats: without the
  // slack the tick would slip a step later every time round.
  if (trackedGearTime <= kGearSlack) {
    trackedGearTime = kGearTick;
    if (engine::SceneObject* wheel = Contraption(1)) wheel->GetTransform().Rotate(slowRotateSpeed);
  }
  const float d = conveyorSpeed * dt;
  ScrollSurface(4, d, true);

  // Leavers are gathered first and removed afterwards, because erasing from charactersInScene
  // inside the loop over it would invalidate the iteration.
  itemsToRemove.clear();
  // Null between questions; then no robot is kept back and whichever passes the end leaves.
  const Robot* asked =
      currentCard ? dynamic_cast<Robot*>(currentCard->characterHoldingThis.Get()) : nullptr;
  for (const RobotHandle& handle : charactersInScene) {
    Robot* robot = handle.Get();
    if (!robot) continue;
    engine::Transform& t = robot->Owner().GetTransform();
    const engine::Vector3 at = t.LocalPosition();
    // The sign of y tells the belts apart: from 0 upwards a robot moves left, below 0 it moves
    // right. The spawn positions must keep to this, or a robot would travel the wrong way.
    const bool upper = at.y >= 0;
    const float x = upper ? at.x - d : at.x + d;
    t.SetLocalPosition({x, at.y, 0});
    const bool past = upper ? x <= belt1DespawnPos.x : x >= belt2DespawnPos.x;
    if (!past) continue;
    // The asked robot is kept active and in the scene list, waiting for the next free entry, so
    // its card does not go back to the deck while its word is being asked.
    if (asked && robot == asked)
      charToReposition = handle;
    else
      itemsToRemove.push_back(handle);
  }
  for (const RobotHandle& handle : itemsToRemove) {
    Robot* robot = handle.Get();
    std::erase_if(charactersInScene, [robot](const RobotHandle& h) { return h.Get() == robot; });
    if (!robot) continue;
    robot->Owner().SetActive(false);
    characterPool.push_back(handle);
    ReplaceCardBack(*robot);
    // The robot may have been waiting to re-enter when another word was asked. Now that it is in
    // the pool, it must not be put on a belt through this handle as well.
    if (charToReposition.Get() == robot) charToReposition = nullptr;
  }
  itemsToRemove.clear();

  // A belt with no robot yet (its first entry failed) takes one at once.
  const Robot* right = lastItemOnRight.Get();
  // The next robot enters once the last one is a full padding away: with a spawn at x 10 and a
  // padding of 3, that is at x 7 or less.
  if (!right || X(*right) <= belt1SpawnPos.x - static_cast<float>(characterPadding))
    PlaceACharacter(true);
  if (hasMultipleBelts) {
    const Robot* left = lastItemOnLeft.Get();
    // The lower belt runs the other way, so the padding is added and the comparison turned round.
    if (!left || X(*left) >= belt2SpawnPos.x + static_cast<float>(characterPadding))
      PlaceACharacter(false);
    ScrollSurface(6, d, false);
  }
}

// ------------------------------------------------------------ questions

void ReviewGame::InitGame() {
  BaseGame::InitGame();
  const PaceTimes::Choice round =
      PaceTimes::RoundTime(GamePace(), roundTimerMaxTime, PlayersPastAnswers());
  roundTime_ = round.seconds;
  GetLog().Info(round.why);
  life = kLifeCount;
  if (RoundTimer* timer = roundTimerScript.Get()) {
    timer->UpdateScore(0);
    const std::string name = timer->timerUpNotificationName.empty()
                                 ? NotificationNames::kOnRoundTimerUp
                                 : timer->timerUpNotificationName;
    Observe(name, [this](const engine::Notification&) { OnRoundTimerUp(); });
  }
  ShowLives();
  BeginRunning();
  AskQuestion();
}

void ReviewGame::AskQuestion() {
  if (HasEnded()) return;
  if (IsPaused()) {
    RunOrHoldBack([this] { AskQuestion(); });
    return;
  }
  GetLog().Info("ask");
  const std::size_t n = std::min(cardsOnScreen.size(), charactersInScene.size());
  if (n == 0) {
    GetLog().Error("No card on the belts to ask");
    return;
  }
  currentCard = cardsOnScreen[static_cast<std::size_t>(GetRandom().Range(0, static_cast<int>(n)))];
  if (Speaker* speaker = speakerScript.Get()) speaker->Say(currentCard->key);
  NoteWordAsked();
  if (RoundTimer* timer = roundTimerScript.Get()) {
    timer->InitialiseTimerGUI(roundTime_);
    timer->StartTimer();
  }
  round_ = Round::Asked;
  if (WindowManager* windows = WindowManager::Instance()) windows->DefaultInteractionState();
}

void ReviewGame::OnCharacterTap(const engine::Notification& note) {
  const WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameInteractionEnabled || round_ != Round::Asked || !IsRunning())
    return;
  Robot* robot = Robot::Of(note);
  if (!robot) return;
  GetLog().Info("tap char");
  round_ = Round::Waiting;
  if (WindowManager* w = WindowManager::Instance()) w->DisableInteractionState();
  // Stopped on purpose: a pause and resume now leaves it stopped.
  if (RoundTimer* timer = roundTimerScript.Get()) timer->PauseTimer();
  tappedChar = robot;
  if (currentCard && currentCard->characterHoldingThis.Get() == robot)
    OnCorrectAnswer();
  else
    OnWrongAnswer();
}

void ReviewGame::OnCorrectAnswer() {
  RunOrHoldBack([this] {
    if (!currentCard) return;
    PostAnswer(true);
    UpdateScore();
    round_ = Round::Answered;
    if (auto* holder = dynamic_cast<Robot*>(currentCard->characterHoldingThis.Get()))
      holder->playAnimation("correct");
    ++currentCard->correctTimes;
    ++rightAnswers_;
    currentCard->isAnswered = true;
  });
}

void ReviewGame::OnWrongAnswer() {
  RunOrHoldBack([this] {
    CountWrongAnswer();
    round_ = Round::Answered;
    if (Robot* robot = tappedChar.Get()) robot->playAnimation("wrong");
    Invoke("Whistle", kWhistleDelay, [this] { Whistle(); });
  });
}

void ReviewGame::OnRoundTimerUp() {
  if (round_ != Round::Asked || HasEnded()) return;
  if (!PaceRunsOut(GamePace())) {
    // Untimed: the bar has scored the word down to its least, and the word waits.
    GetLog().Info("The word waits (untimed)");
    return;
  }
  GetLog().Info("Timer Up");
  round_ = Round::Answered;
  CountWrongAnswer();
  if (WindowManager* windows = WindowManager::Instance()) windows->DisableInteractionState();
  Whistle();
}

void ReviewGame::Whistle() {
  RunOrHoldBack([this] {
    if (!currentCard) return;
    if (auto* holder = dynamic_cast<Robot*>(currentCard->characterHoldingThis.Get()))
      holder->playAnimation("whistle");
    SayWordAgain();
  });
}

void ReviewGame::OnCharacterAnimEnd(const engine::Notification& note) {
  const std::string anim = note.Get("anim");
  GetLog().Info(anim + " just ended!");
  if (anim != "correct" && anim != "whistle") return;
  // Only the asked robot's end closes the question, and only once.
  const Robot* robot = Robot::Of(note);
  if (round_ != Round::Answered || !currentCard || !robot ||
      currentCard->characterHoldingThis.Get() != robot)
    return;
  if (anim == "correct")
    RunOrHoldBack([this] {
      round_ = Round::Waiting;
      ReplaceAndAsk();
    });
  else
    RunOrHoldBack([this] {
      round_ = Round::Waiting;
      DeductLife();
    });
}

// Gives the asked robot a new card where it stands on the belt, then asks again. Clearing
// currentCard also ends the robot's special treatment in MoveConveyor, unless its new card is the
// one asked next.
void ReviewGame::ReplaceAndAsk() {
  if (!currentCard || HasEnded()) return;
  auto* holder = dynamic_cast<Robot*>(currentCard->characterHoldingThis.Get());
  CardPtr old = currentCard;
  currentCard = nullptr;
  std::erase(cardsOnScreen, old);
  // The old card returns before the next is chosen, so the deck holds at least this one even when
  // the card list is short.
  cardsOnDeck.push_back(old);
  old->characterHoldingThis = nullptr;
  CardPtr next = GetSortedCardByWeight();
  if (holder) {
    holder->cardHeld = next;
    if (next) {
      ShowCard(*holder, *next);
      next->characterHoldingThis = holder;
    }
  }
  AskQuestion();
}

void ReviewGame::OnCardSpriteLoad() {
  ++cardsLoaded;
  if (cardsLoaded == cardsToLoad) GetLog().Info("All cards loaded " + std::to_string(cardsLoaded));
  // A picture that came after its card went on a belt reaches its robot now.
  for (const RobotHandle& handle : charactersInScene) {
    Robot* robot = handle.Get();
    if (!robot || !robot->cardHeld || !robot->cardHeld->cardSprite) continue;
    const engine::SpriteRenderer* picture = robot->picObj.Get();
    // Robots that already show the right picture are skipped, as this runs for each picture that
    // arrives.
    if (picture && picture->sprite != robot->cardHeld->cardSprite)
      robot->SetCardTexture(robot->cardHeld->cardSprite);
  }
}

// ------------------------------------------------------------ pause

void ReviewGame::PauseGame() {
  if (!IsRunning()) return;
  conveyorRunning = false;
  BaseGame::PauseGame();
}

void ReviewGame::OnResumeGame() {
  if (CurrentPhase() != Phase::Paused) return;
  conveyorRunning = true;
  BaseGame::OnResumeGame();
}

void ReviewGame::OnReplayGame() {
  // Once leaving has begun, a further tap on replay ends here and starts no second scene change.
  if (!BeginLeave()) return;
  PlayClick();
  if (GameManager* game = GameManager::Instance()) game->isReloading = true;
  ChangeSceneTo(WindowManager::GameScenes::game4);
}

// ------------------------------------------------------------ scoring

void ReviewGame::UpdateScore() {
  // Without a timer an answer earns 0 points, which also breaks a run of top scores.
  RoundTimer* timer = roundTimerScript.Get();
  int points = timer ? timer->PercentageBasedScore() : 0;
  if (points >= kTopPoints) {
    if (++consecutiveHit >= kRunToDouble) {
      // Counts how often a run was completed and is not the factor itself: a completed run is paid
      // at twice kTopPoints however high this gets. If a run takes 3 top answers, they earn one,
      // one and two times kTopPoints, and the count starts over.
      ++multiplier;
      PlaySound(multiplierSnd);
      PlayDoubleAnim();
      points = kTopPoints * 2;
      consecutiveHit = 0;
    }
  } else {
    consecutiveHit = 0;
  }
  if (timer) timer->AnimateScore(points);
  score += points;
  // Correct answers alone get here, so mistakes neither advance nor reset the way to the next
  // speed.
  if (++trackedSpeedStage >= kCountPreSpeedUp) {
    trackedSpeedStage = 0;
    // The cap holds for the speed number and the music picked by it; SpeedUp still raises the belt
    // speed after that. Speed 1 uses loop 0, speed 2 loop 1 and so on.
    currentSpeed = std::min(currentSpeed + 1, kMaxSpeed);
    const auto loop = static_cast<std::size_t>(currentSpeed - 1);
    if (loop < musicLoops.size() && musicLoops[loop]) {
      if (engine::AudioSource* source = aSource.Get()) {
        source->SetClip(musicLoops[loop]);
        // The clip is changed even with music off; just the playing is held back.
        if (currentUser && currentUser->isMusicEnabled) source->Play();
      }
    } else {
      GetLog().Error("No music loop for speed " + std::to_string(currentSpeed));
    }
    SpeedUp();
  }
  // Comes last, so the checks see the score, multiplier and speed this answer has led to.
  CheckInGameAchievements();
}

void ReviewGame::SpeedUp() {
  PlaySound(speedUpSnd);
  if (engine::SceneObject* wheel = Contraption(0)) {
    engine::TweenOptions options;
    options.time = 0.3f;
    options.ease = engine::Ease::Linear;
    options.loop = engine::LoopType::PingPong;
    ScaleTo(*wheel, {.x = 1.1f, .y = 1.1f}, std::move(options));
    // The ping-pong tween does not end by itself, so this timed call has to stop it.
    Invoke("StopSpeedUpAnim", kSpeedUpPulse, [this] { StopSpeedUpAnim(); });
  }
  // The wheels turn faster with the belts, in the way they already turn.
  rotateSpeed.z += rotateSpeed.z < 0 ? -0.01f : 0.01f;
  slowRotateSpeed.z += slowRotateSpeed.z < 0 ? -0.05f : 0.05f;
  conveyorSpeed += beltSpeedIncrement;
}

void ReviewGame::StopSpeedUpAnim() {
  engine::SceneObject* wheel = Contraption(0);
  if (!wheel) return;
  Tweens().Stop(*wheel);
  // The tween may be stopped at any point of its swing, so the wheel's width and height are set
  // back to 1; its depth is kept.
  const engine::Vector3 s = wheel->GetTransform().LocalScale();
  wheel->GetTransform().SetLocalScale({1, 1, s.z});
}

void ReviewGame::PlayDoubleAnim() {
  engine::Image* badge = multiplierSprite.Get();
  if (!badge) return;
  engine::Transform& t = badge->Owner().GetTransform();
  t.SetLocalPosition({kBadgeX, t.LocalPosition().y, 0});
  SetAlpha(badge, 0);
  badge->Owner().SetActive(true);
  // A badge still moving from the run before is stopped, or two tweens would set its place and
  // alpha in turn.
  Tweens().Stop(badge->Owner());
  engine::TweenOptions options;
  options.time = 1;
  options.ease = engine::Ease::OutBounce;
  options.onUpdate = [this](float v) { DoubleOnUpdateCallBack(v); };
  options.onComplete = [this] { DoubleCompleteCallBack(); };
  ValueTo(badge->Owner(), 0, 1, std::move(options));
}

void ReviewGame::DoubleOnUpdateCallBack(float newValue) {
  engine::Image* badge = multiplierSprite.Get();
  if (!badge) return;
  SetAlpha(badge, newValue);
  engine::Transform& t = badge->Owner().GetTransform();
  // Place and alpha follow the same value: at 0.5 the badge is half opaque and has covered half of
  // kBadgeSlide to the left.
  t.SetLocalPosition({kBadgeX - kBadgeSlide * newValue, t.LocalPosition().y, 0});
}

void ReviewGame::DoubleCompleteCallBack() { SetShown(multiplierSprite, false); }

// ------------------------------------------------------------ lives and the end

void ReviewGame::ShowLives() {
  // Held lives come first: with 3 icons and 2 lives, icons 0 and 1 get picture 0 and icon 2 gets
  // picture 1.
  for (std::size_t k = 0; k < lifeIcons.size(); ++k) {
    engine::Image* icon = lifeIcons[k].Get();
    const std::size_t which = static_cast<int>(k) < life ? 0 : 1;
    if (icon && which < lifeSprites.size()) icon->sprite = lifeSprites[which];
  }
}

void ReviewGame::PlaySound(const ClipPtr& clip) {
  AudioManager* audio = AudioManager::Main();
  if (!audio || !clip) return;
  // A sound that cannot be played is logged and dropped; an exception let through here would cut
  // short the scoring or life step that asked for it.
  try {
    audio->PlayNewSound(clip, false, false, {});
  } catch (const std::exception& e) {
    GetLog().Warning(std::string("Sound not played: ") + e.what());
  }
}

void ReviewGame::DeductLife() {
  RunOrHoldBack([this] {
    if (HasEnded()) return;
    PlaySound(lifeLostSnd);
    --life;
    ShowLives();
    // The last life opens no further question: the review ends instead of replacing the card.
    if (life > 0)
      ReplaceAndAsk();
    else
      EndReview();
  });
}

void ReviewGame::EndReview() {
  if (!BeginEnd()) return;
  round_ = Round::Waiting;
  // The belts keep running behind the popup.
  conveyorRunning = true;
  CheckReviewEndGameAchievements();
  const GameManager* game = GameManager::Instance();
  const int unit = game ? game->selectedUnit : currentUnit;
  // The course was read when the book loaded: the lookup answers, never throws.
  const std::string name = game ? game->FindReviewName(unit).value_or("") : std::string();
  ReviewEndPopup* popup = reviewEndPopup.Get();
  if (!popup) {
    GetLog().Error("No review end popup in this scene");
    SaveProgress();
    return;
  }
  GetLog().Info("Review end popup " + popup->Owner().Name() + ": " + std::to_string(score));
  popup->UpdateReviewDisplay(score, name, runtimeAchievements);
  // The popup keeps the best score in the record; kept on disk at once, so
  // leaving by any button (or closing the game) loses none of it.
  SaveProgress();
  popup->Owner().SetActive(true);
}

// ------------------------------------------------------------ achievements

void ReviewGame::CheckInGameAchievements() {
  const GameManager* game = GameManager::Instance();
  // Index 8 is the highest one read below, so the list needs at least nine entries.
  if (!game || game->achievements.size() <= 8) {
    GetLog().Error("The review's achievements (4 to 8) are not defined");
    return;
  }
  const auto& a = game->achievements;
  // In the order of the alerts: alert 0 stands for achievement 4, and alert 4 for achievement 8.
  // The second is measured by speed, the last three by score.
  const bool met[] = {multiplier >= 2, currentSpeed >= a[5].speed, score >= a[6].points,
                      score >= a[7].points, score >= a[8].points};
  bool changed = false;
  for (int alert = 0; alert < kAlertCount; ++alert) {
    if (!met[alert]) continue;
    const int index = alert + 4;
    if (!Award(index)) continue;
    changed = true;
    // When one answer earns several, they start in the same call and the later one takes over the
    // icon and banner; saving waits until the loop is done.
    PlayAchievementAnim(alert, index);
  }
  if (changed) SaveProgress();
}

void ReviewGame::PlayAchievementAnim(int alertId, int iconId) {
  PlaySound(achievementSnd);
  engine::Image* icon = achievementAlertSprite.Get();
  engine::Image* banner = levelAlertOverlay.Get();
  // An earlier award may still be growing or fading. Its tweens are stopped first, or their
  // updates would fade and hide the new one.
  if (icon) Tweens().Stop(icon->Owner());
  if (banner) Tweens().Stop(banner->Owner());
  if (icon) {
    // Back to full opacity, since a finished fade leaves the alpha at 0.
    icon->color = engine::Color::White();
    if (iconId >= 0 && static_cast<std::size_t>(iconId) < allAchievementSprites.size())
      icon->sprite = allAchievementSprites[static_cast<std::size_t>(iconId)];
    else
      GetLog().Error("No picture for achievement " + std::to_string(iconId));
  }
  if (banner) {
    if (alertId >= 0 && static_cast<std::size_t>(alertId) < achievementAlerts.size()) {
      banner->sprite = achievementAlerts[static_cast<std::size_t>(alertId)];
    } else if (alertId >= 0 && static_cast<std::size_t>(alertId) < alertWarned_.size() &&
               !alertWarned_[static_cast<std::size_t>(alertId)]) {
      alertWarned_[static_cast<std::size_t>(alertId)] = true;
      GetLog().Error("No banner for achievement alert " + std::to_string(alertId));
    }
    banner->color = engine::Color::White();
    banner->Owner().GetTransform().SetLocalScale({0.1f, 0.1f, 0.1f});
    banner->Owner().SetActive(true);
    engine::TweenOptions options;
    options.time = girderTweenTime;
    options.ease = engine::Ease::OutBack;
    // The fade starts from the banner's tween but covers the icon too, so the icon's own tween
    // needs no follow-up.
    options.onComplete = [this] { FadeOutLabel(); };
    ScaleTo(banner->Owner(), {.x = 2, .y = 2}, std::move(options));
  }
  if (icon) {
    icon->Owner().SetActive(true);
    icon->Owner().GetTransform().SetLocalScale({1, 1, 1});
    icon->Owner().GetTransform().SetLocalEulerAngles({0, 0, 40});
    engine::TweenOptions options;
    options.time = girderTweenTime;
    options.ease = engine::Ease::OutExpo;
    options.onUpdate = [this](float v) { RotateUpdate(v); };
    ValueTo(icon->Owner(), 0, 1, std::move(options));
  }
}

// Turns the icon upright while it grows: at 0 it has scale 1 and 40 degrees, at 0.5 scale 1.5 and
// 20 degrees, at 1 scale 2 and 0 degrees.
void ReviewGame::RotateUpdate(float newValue) {
  engine::Image* icon = achievementAlertSprite.Get();
  if (!icon) return;
  const float s = 1 + newValue;
  icon->Owner().GetTransform().SetLocalScale({s, s, s});
  icon->Owner().GetTransform().SetLocalEulerAngles({0, 0, 40 - 40 * newValue});
}

void ReviewGame::FadeOutLabel() {
  GetLog().Info("Fade Label");
  engine::Image* banner = levelAlertOverlay.Get();
  if (!banner) return;
  engine::TweenOptions options;
  options.time = 1;
  options.ease = engine::Ease::OutExpo;
  options.onUpdate = [this](float v) { FadeOutUpdate(v); };
  options.onComplete = [this] { FadeOutComplete(); };
  ValueTo(banner->Owner(), 1, 0, std::move(options));
}

// The value runs from 1 down to 0, so the banner grows from 3 - 1 = 2 to 3 while it fades. It
// starts at 2 because the opening tween ends there; changing one means changing the other.
void ReviewGame::FadeOutUpdate(float newValue) {
  SetAlpha(achievementAlertSprite.Get(), newValue);
  if (engine::Image* banner = levelAlertOverlay.Get()) {
    SetAlpha(banner, newValue);
    const float s = 3 - newValue;
    banner->Owner().GetTransform().SetLocalScale({s, s, s});
  }
}

void ReviewGame::FadeOutComplete() {
  SetShown(achievementAlertSprite, false);
  SetShown(multiplierSprite, false);
}

void ReviewGame::CheckReviewEndGameAchievements() {
  const GameManager* game = GameManager::Instance();
  bool changed = MarkCompleted(game ? game->selectedUnit : currentUnit);
  // Runs after the unit has been marked as completed. The `|=` makes the call happen in either
  // case, where a short-circuiting `||` would skip it whenever the first step had changed
  // something.
  changed |= AwardCompletionAchievements();
  if (changed) SaveProgress();
}
