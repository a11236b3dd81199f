/*
 * Sets up girders, robots and cards, then carries the game from word to word. InitScene hides the
 * girders and makes the robots, the intro brings the girders in and calls StartGame when they are
 * in place, and StartQuestions deals the cards and asks the first word. After that the deriving
 * game drives the loop through RightTap, WrongTap, Whistle and ReplaceAndAsk. A dealt card's
 * characterHoldingThis links it to its robot, and both judging a tap and replacing a card depend
 * on it. The tutorial borrows the same girders and robots and puts them away again.
 */
#include "minigames/TapGame.h"

#include <algorithm>
#include <utility>

#include "core/GameManager.h"
#include "core/NotificationNames.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenOptions.h"

namespace {

// The girder table: where each starts (-1 left, +1 right, 0 grows in place) and its delay.
struct GirderMove {
  float side;
  float delay;
};
// Entry i belongs to platforms[i], so the order here must follow the order of the girders in the
// scene.
constexpr std::array<GirderMove, TapGame::kGirderCount> kGirderMoves = {
    {{0, 0.4f}, {-1, 0}, {1, 0.1f}, {-1, 0.3f}, {1, 0.2f}}};

}  // namespace

// ------------------------------------------------------------ set-up

void TapGame::InitScene() {
  // A wrong count is only logged. The loops over the girders stop at the smaller of the two sizes,
  // so the fixed arrays are never indexed past their end.
  if (platforms.size() != kGirderCount)
    GetLog().Error("This game needs " + std::to_string(kGirderCount) + " girders; the scene has " +
                   std::to_string(platforms.size()));
  for (std::size_t i = 0; i < platforms.size() && i < kGirderCount; ++i) {
    engine::SceneObject* girder = platforms[i].Get();
    if (!girder) continue;
    // Read before anything moves the girder: PresentGirders shifts it aside and needs this x to
    // bring it back.
    girderDestinations[i] = girder->GetTransform().LocalPosition().x;
    girder->SetActive(false);
  }
  if (!platforms.empty()) {
    // Girder 0 grows in place, so it has to begin at zero width and height.
    if (engine::SceneObject* first = platforms[0].Get())
      first->GetTransform().SetLocalScale({0, 0, 1});
  }
  ChooseTutorial();
  // Difficulty 3 gives five robots, 2 gives four, and any other value three.
  displayNum = currentDifficulty == 3 ? 5 : currentDifficulty == 2 ? 4 : 3;
  if (Score* meter = scoreScript.Get()) meter->InitialiseScoreGUI(currentGoal);
  AddCharacters();
  BaseGame::InitScene();
}

void TapGame::AddCharacters() {
  // Only the templates that loaded; a missing one is never copied.
  std::vector<std::shared_ptr<const engine::Template>> candidates;
  if (const GameManager* game = GameManager::Instance()) {
    for (const auto& t : game->AllCharacters)
      if (t) candidates.push_back(t);
  }
  // With five wanted and three loaded, displayNum drops to 3. This also keeps the draw below from
  // picking out of an empty list.
  if (static_cast<int>(candidates.size()) < displayNum) {
    GetLog().Error("Only " + std::to_string(candidates.size()) +
                   " robot templates loaded; this stage shows " + std::to_string(displayNum) +
                   " and deals fewer cards");
    displayNum = static_cast<int>(candidates.size());
  }
  characters.clear();
  charNum = 0;
  for (int i = 0; i < displayNum; ++i) {
    const int index = GetRandom().Range(0, static_cast<int>(candidates.size()));
    InitCharacter(candidates[static_cast<std::size_t>(index)]);
    // A drawn template leaves the list, so each entry is used at most once.
    candidates.erase(candidates.begin() + index);
  }
  // A robot that could not be made is not waited for.
  displayNum = charNum;
  Observe(NotificationNames::kOnCharacterTap,
          [this](const engine::Notification& note) { OnCharacterTap(note); });
  Observe(NotificationNames::kOnCharacterAnimEnd,
          [this](const engine::Notification& note) { OnCharacterAnimEnd(note); });
}

// Adds one hidden robot to the canvas. On failure it logs and returns without raising charNum, and
// AddCharacters then lowers displayNum to the number really made.
void TapGame::InitCharacter(const std::shared_ptr<const engine::Template>& characterTemplate) {
  engine::RectTransform* parent = canvas.Get();
  engine::Scene* scene = Owner().GetScene();
  if (!characterTemplate || !parent || !scene) {
    GetLog().Error(std::string("A robot cannot be placed: no ") + (!characterTemplate ? "template"
                                                                   : !parent          ? "canvas"
                                                                                      : "scene"));
    return;
  }
  // Where each robot stands is its template's own placement on the canvas.
  engine::SceneObject& copy = scene->Instantiate(characterTemplate->Root(), &parent->Owner());
  Robot* robot = copy.GetComponent<Robot>();
  if (!robot) {
    GetLog().Error("The template " + characterTemplate->Name() + " holds no robot");
    // The copy is already in the scene, so it is removed rather than left standing there without a
    // robot.
    copy.Destroy();
    return;
  }
  characters.emplace_back(robot);
  copy.SetActive(false);
  ++charNum;
}

// ------------------------------------------------------------ the tutorial

void TapGame::SetUpTutorial(int entry) {
  // Entry 0 is the base game's tutorial; the other entries are played on the girders.
  if (entry == 0) {
    BaseGame::SetUpTutorial(entry);
    return;
  }
  // The girders where the intro would bring them, the robots on them.
  for (std::size_t i = 0; i < platforms.size() && i < kGirderCount; ++i) {
    engine::SceneObject* girder = platforms[i].Get();
    if (!girder) continue;
    girder->SetActive(true);
    engine::Vector3 at = girder->GetTransform().LocalPosition();
    at.x = girderDestinations[i];
    girder->GetTransform().SetLocalPosition(at);
    girder->GetTransform().SetLocalScale({1, 1, 1});
  }
  // Robots and cards are paired by index, as far as the shorter list goes. TutorialCard relies on
  // this pairing to name the card of the chosen robot.
  const std::size_t shown = std::min(characters.size(), overallCards.size());
  for (std::size_t i = 0; i < shown; ++i) {
    Robot* robot = characters[i].Get();
    if (!robot) continue;
    robot->Owner().SetActive(true);
    ShowDealt(*robot);
    const CardPtr& card = overallCards[i];
    if (card->cardSprite) {
      robot->SetCardTexture(card->cardSprite);
    } else {
      robot->SetCardTexture(nullptr);
      robot->InitialiseCard(card->key);
    }
  }
  // The middle robot: index 1 of three, index 2 of four or five. With none shown it is -1, which
  // makes TutorialCard return null and TutorialRound return no moves.
  tutorialRobot_ = shown > 0 ? static_cast<int>(shown / 2) : -1;
}

BaseGame::CardPtr TapGame::TutorialCard() const {
  if (tutorialRobot_ < 0 || static_cast<std::size_t>(tutorialRobot_) >= overallCards.size())
    return nullptr;
  return overallCards[static_cast<std::size_t>(tutorialRobot_)];
}

// Returns a function, not a point, so the position is worked out when the arm asks for it. A robot
// without a picture object is aimed at by its own position.
std::function<engine::Vector3()> TapGame::CardPointOf(const Robot& robot) {
  const engine::SpriteRenderer* picture = robot.picObj.Get();
  // Low on the card, so the arm leaves most of the picture to be seen.
  return [at = TutorialHand::At(picture ? picture->Owner() : robot.Owner())] {
    return at() + engine::Vector3{0, -kTutorialTapBelow, 0};
  };
}

std::vector<TutorialHand::Move> TapGame::TutorialRound(int entry) {
  if (entry == 0) return BaseGame::TutorialRound(entry);
  std::vector<TutorialHand::Move> round;
  if (tutorialRobot_ < 0) return round;
  const engine::Handle<Robot> robot = characters[static_cast<std::size_t>(tutorialRobot_)];
  if (!robot.Get()) return round;
  round.push_back(TutorialHand::Step([this] { SayTutorialWord(); }));
  round.push_back(TutorialHand::Pause(1.3f));
  round.push_back(TutorialHand::GoTo(CardPointOf(*robot.Get()), 1.4f));
  // Only this part differs between the games; the word, the approach and the arm's retreat around
  // it are shared.
  AnswerInTutorial(round, robot);
  round.push_back(TutorialArmAway(1.2f));
  round.push_back(TutorialHand::Pause(0.6f));
  return round;
}

// Undoes SetUpTutorial, including girder 0's scale, which must be zero again for it to grow in the
// intro.
void TapGame::ClearTutorial(int entry) {
  if (entry == 0) {
    BaseGame::ClearTutorial(entry);
    return;
  }
  // Back as the intro expects them: robots put away with no movement left
  // to report, girders off the scene.
  for (const engine::Handle<Robot>& handle : characters) {
    if (Robot* robot = handle.Get()) {
      robot->playAnimation("idle");
      robot->Owner().SetActive(false);
    }
  }
  for (std::size_t i = 0; i < platforms.size() && i < kGirderCount; ++i)
    if (engine::SceneObject* girder = platforms[i].Get()) girder->SetActive(false);
  if (!platforms.empty()) {
    if (engine::SceneObject* first = platforms[0].Get())
      first->GetTransform().SetLocalScale({0, 0, 1});
  }
  tutorialRobot_ = -1;
}

// ------------------------------------------------------------ the intro

void TapGame::SceneIntro() {
  BaseGame::SceneIntro();
  PresentGirders();
  if (engine::Image* overlay = levelAlertOverlay.Get()) {
    overlay->Owner().SetActive(true);
    engine::TweenOptions options;
    options.time = girderTweenTime;
    options.ease = engine::Ease::OutBack;
    ScaleTo(overlay->Owner(), {.x = 1, .y = 1}, std::move(options));
  }
}

void TapGame::PresentGirders() {
  // Stays false when girder 0 is missing. The fallback call then waits girderTweenTime + 0.4, just
  // as long as the growing girder would have taken: 1.4 seconds at the default time of 1.
  bool startsTheGame = false;
  for (std::size_t i = 0; i < platforms.size() && i < kGirderCount; ++i) {
    engine::SceneObject* girder = platforms[i].Get();
    if (!girder) continue;
    girder->SetActive(true);
    engine::TweenOptions options;
    options.time = girderTweenTime;
    options.ease = engine::Ease::OutBack;
    options.delay = kGirderMoves[i].delay;
    options.local = true;
    if (kGirderMoves[i].side == 0) {
      // This girder has the longest delay, 0.4 against at most 0.3, and all of them move for the
      // same time, so the game starts after the sliding ones have arrived.
      options.onComplete = [this] { StartGame(); };
      startsTheGame = true;
      ScaleTo(*girder, {.x = 1, .y = 1}, std::move(options));
      continue;
    }
    engine::Vector3 at = girder->GetTransform().LocalPosition();
    // A girder bound for x = 300 with side 1 starts at 300 + 1920 = 2220; with side -1 it starts
    // at -1620.
    at.x = girderDestinations[i] + kGirderMoves[i].side * kReferenceWidth;
    girder->GetTransform().SetLocalPosition(at);
    MoveTo(*girder, {.x = girderDestinations[i]}, std::move(options));
  }
  // Without the growing girder nothing would start the game.
  if (!startsTheGame) Invoke("StartGame", girderTweenTime + 0.4, [this] { StartGame(); });
}

void TapGame::InitGame() {
  BaseGame::InitGame();
  if (HasStageClock()) {
    if (Bonus* bonus = bonusScript.Get()) bonus->InitialiseBonusGUI();
  }
  StartQuestions();
}

void TapGame::StartQuestions() {
  if (charNum != displayNum) {
    Invoke("StartQuestions", kDealRetry, [this] { StartQuestions(); });
    return;
  }
  for (const engine::Handle<Robot>& handle : characters) {
    Robot* robot = handle.Get();
    if (!robot) continue;
    CardPtr card = GetSortedCardByWeight();
    // The card is drawn before the robot is shown, so robots left without one stay hidden: with
    // five robots and four cards, the fifth never appears.
    if (!card) break;  // logged: the unit has fewer cards than robots
    robot->Owner().SetActive(true);
    ShowDealt(*robot);
    if (card->cardSprite) {
      robot->SetCardTexture(card->cardSprite);
    } else {
      // The picture is the card's key's; it lands on the robot when it comes.
      robot->SetCardTexture(nullptr);
      robot->InitialiseCard(card->key);
    }
    // From here on a tap on this robot can be matched to the card.
    card->characterHoldingThis = robot;
  }
  // With nothing dealt there is no word to ask, so neither the clock nor the running state begins.
  if (cardsOnScreen.empty()) {
    CannotDeal(charNum == 0 ? "no robot could be made to hold the cards"
                            : "the unit has no cards to deal");
    return;
  }
  if (HasStageClock()) {
    if (Timer* timer = timerScript.Get()) timer->StartTimer();
  }
  BeginRunning();
  AskQuestion();
}

// ------------------------------------------------------------ questions

void TapGame::AskQuestion() {
  // When no word can be chosen, taps are not turned back on.
  if (!ChooseAndSayWord("No card on screen to ask about")) return;
  BeforeTaps();
  // Comes last, so the word is chosen and BeforeTaps has run before a tap can be judged.
  if (WindowManager* windows = WindowManager::Instance()) windows->DefaultInteractionState();
}

// Null when there is no card, when nobody holds it, or when its holder is not a Robot.
TapGame::Robot* TapGame::HolderOf(const CardPtr& card) const {
  return card ? dynamic_cast<Robot*>(card->characterHoldingThis.Get()) : nullptr;
}

bool TapGame::Holds(const CardPtr& card, const Robot* robot) {
  // Both are checked for null first, as a card held by no one would otherwise match a null robot.
  return card && robot && card->characterHoldingThis.Get() == robot;
}

void TapGame::RightTap() {
  // A missing holder only skips the animation; the answer still scores.
  if (Robot* holder = HolderOf(currentCard)) holder->playAnimation("correct");
  ScoreRightAnswer();
}

// currentCard is left as it is, so Whistle can still find the robot that holds the right card.
void TapGame::WrongTap() {
  CountWrongAnswer();
  if (Robot* tapped = tappedChar.Get()) tapped->playAnimation("wrong");
}

void TapGame::Whistle() {
  if (Robot* holder = HolderOf(currentCard)) holder->playAnimation(WhistleName());
  SayWordAgain();
}

void TapGame::ReplaceAndAsk() {
  if (!currentCard) return;
  // Must be read before characterHoldingThis is cleared below, or the next card would have no
  // robot to go to.
  Robot* holder = HolderOf(currentCard);
  std::erase(cardsOnScreen, currentCard);
  cardsOnDeck.push_back(currentCard);
  // A picture of the old card still on its way must not land on this robot.
  currentCard->characterHoldingThis = nullptr;
  CardPtr next = GetSortedCardByWeight();
  if (next && holder) {
    holder->SetCardTexture(next->cardSprite);
    next->characterHoldingThis = holder;
  }
  AskQuestion();
}

void TapGame::OnReplayGame() {
  // Nothing else happens if leaving is refused, so the reload flag is set only when the scene is
  // really about to change.
  if (!BeginLeave()) return;
  PlayClick();
  if (GameManager* game = GameManager::Instance()) game->isReloading = true;
  ChangeSceneTo(ReplayScene());
}
