/*
 * Plays a unit as a chain of questions, each with one asked card among up to three pictures.
 * InitGame sets up the meters or the round timer and calls AskQuestion, which deals the cards and
 * opens the question. A tap or a timeout goes to Answered, which scores it and schedules the next
 * AskQuestion, until the game is won or the review has asked its number of questions. questionOpen
 * lets each question be answered once, and shownCards ties button slots to cards.
 */
#include "game/StandInGame.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/Notification.h"
#include "engine/object/SceneObject.h"

void StandInGame::Start() {
  for (std::size_t slot = 0; slot < answerButtons.size(); ++slot) {
    if (engine::Button* button = answerButtons[slot].Get()) {
      // Each listener copies its own slot, which is later the index into shownCards. A missing
      // button is skipped without shifting the others.
      OnClick(*button, [this, slot] { OnAnswerTap(static_cast<int>(slot)); });
      // Hidden until ShowCards turns on the buttons that have a card.
      button->Owner().SetActive(false);
    }
  }
  BaseGame::Start();
}

void StandInGame::InitScene() {
  ChooseTutorial();
  SetShown(reviewEndPopup, false);
  BaseGame::InitScene();
}

bool StandInGame::OnTutorialTap() {
  // Copied before the base handles the tap, so the tutorial marked as seen is the one that was up
  // when the tap came.
  const int shown = shownTutorial_;
  if (!BaseGame::OnTutorialTap()) return false;
  MarkShownTutorialSeen(shown);
  return true;
}

void StandInGame::SceneIntro() {
  BaseGame::SceneIntro();
  InitGame();  // no intro animation here
}

void StandInGame::InitGame() {
  BaseGame::InitGame();
  if (IsReview()) {
    if (RoundTimer* timer = roundTimerScript.Get()) {
      timer->UpdateScore(0);
      if (!timer->timerUpNotificationName.empty())
        Observe(timer->timerUpNotificationName,
                [this](const engine::Notification&) { OnRoundTimerUp(); });
    }
  } else {
    if (Score* meter = scoreScript.Get()) meter->InitialiseScoreGUI(currentGoal);
    // The bonus and the timer start only from difficulty 2. OnCorrectAnswer and OnWrongAnswer test
    // the same limit before touching the bonus, so the three must change together.
    if (currentDifficulty >= 2) {
      if (Bonus* bonus = bonusScript.Get()) bonus->InitialiseBonusGUI();
      if (Timer* timer = timerScript.Get()) timer->StartTimer();
    }
  }
  if (WindowManager* windows = WindowManager::Instance()) windows->DefaultInteractionState();
  // OnAnswerTap ignores taps while this is false.
  gameIsRunning = true;
  AskQuestion();
}

void StandInGame::AskQuestion() {
  if (HasEnded()) return;
  // The delayed call after a winning answer arrives here and ends the game instead of asking
  // another question.
  if (gameWon) {
    OnTimerUp();
    return;
  }
  // The count goes up only after a deal, so with 10 questions the calls at 0 to 9 ask and the call
  // at 10 ends the review.
  if (IsReview() && questionsAsked >= reviewQuestionCount) {
    EndReview();
    return;
  }
  // The last question's cards go back before the next are drawn.
  for (const CardPtr& card : shownCards) {
    // Each card leaves the screen list as it joins the deck, so it is not listed in both.
    std::erase(cardsOnScreen, card);
    cardsOnDeck.push_back(card);
  }
  shownCards.clear();
  currentCard = GetSortedCardByWeight();
  if (!currentCard) return;  // logged: this unit has nothing to ask
  shownCards.push_back(currentCard);
  const std::size_t slots = std::min<std::size_t>(answerButtons.size(), kAnswerCount);
  // An empty deck ends the loop early, so fewer than three cards may be shown.
  while (shownCards.size() < slots && !cardsOnDeck.empty())
    shownCards.push_back(GetSortedCardByWeight());
  // The right answer on a random button.
  const int right = GetRandom().Range(0, static_cast<int>(shownCards.size()));
  // The asked card was dealt first. With right at 2 it trades places with the card in slot 2; with
  // right at 0 the order stays.
  std::swap(shownCards[0], shownCards[static_cast<std::size_t>(right)]);
  ShowCards();
  ++questionsAsked;
  // Opened once the cards are on their buttons and before the round timer starts, because a
  // timeout is ignored while no question is open.
  questionOpen = true;
  if (Speaker* speaker = speakerScript.Get()) speaker->Say(currentCard->key);
  if (IsReview()) {
    if (RoundTimer* timer = roundTimerScript.Get()) {
      timer->InitialiseTimerGUI(reviewQuestionTime);
      timer->StartTimer();
    }
  }
}

void StandInGame::ShowCards() {
  for (std::size_t slot = 0; slot < answerButtons.size(); ++slot) {
    const bool used = slot < shownCards.size();
    if (engine::Button* button = answerButtons[slot].Get()) button->Owner().SetActive(used);
    // Checked separately because the image list may be shorter than the button list.
    if (slot < answerImages.size()) {
      if (engine::Image* image = answerImages[slot].Get())
        image->sprite = used ? shownCards[slot]->cardSprite : nullptr;
    }
  }
}

void StandInGame::OnCardSpriteLoad() {
  // A picture that comes after its card was dealt fills its button now.
  if (!shownCards.empty()) ShowCards();
}

void StandInGame::OnAnswerTap(int slot) {
  const WindowManager* windows = WindowManager::Instance();
  if (!questionOpen || !gameIsRunning || HasEnded() || !windows || !windows->gameInteractionEnabled)
    return;
  if (slot < 0 || static_cast<std::size_t>(slot) >= shownCards.size()) return;
  Answered(shownCards[static_cast<std::size_t>(slot)] == currentCard);
}

void StandInGame::OnRoundTimerUp() {
  // A timeout that comes after a tap finds the question closed and is dropped.
  if (!questionOpen || HasEnded()) return;
  GetLog().Info("Round time up");
  Answered(false);
}

void StandInGame::Answered(bool right) {
  // Closed before scoring, so a second tap or a timeout during the pause cannot count the same
  // question again.
  questionOpen = false;
  if (right)
    OnCorrectAnswer();
  else
    OnWrongAnswer();
  // The next question waits a moment; a pause meanwhile holds it back.
  Invoke("AskQuestion", questionPause, [this] { RunOrHoldBack([this] { AskQuestion(); }); });
}

void StandInGame::OnCorrectAnswer() {
  if (IsReview()) {
    // A review scores by the round timer, not by the card's value; without a timer the answer
    // earns 0.
    int points = 0;
    if (RoundTimer* timer = roundTimerScript.Get()) {
      points = timer->PercentageBasedScore();
      timer->PauseTimer();
      timer->AnimateScore(points);
    }
    score += points;
  } else {
    score += currentCard->value();
  }
  // Counted in both modes; a review then stops before the bonus and the score meter.
  ++currentCard->correctTimes;
  currentCard->isAnswered = true;
  if (IsReview()) return;
  if (currentDifficulty >= 2) {
    if (Bonus* bonus = bonusScript.Get()) bonus->AddLiquid(kBonusHitValue);
  }
  // Last: at the target the meter tells the game it is won.
  if (Score* meter = scoreScript.Get()) meter->UpdateScore(score);
}

void StandInGame::OnWrongAnswer() {
  // The score itself is left alone. A review only pauses its timer, and a unit from difficulty 2
  // also loses its bonus streak.
  mistakeIsMade = true;
  if (IsReview()) {
    if (RoundTimer* timer = roundTimerScript.Get()) timer->PauseTimer();
    return;
  }
  if (currentDifficulty >= 2) {
    if (Bonus* bonus = bonusScript.Get()) bonus->RemoveBonusStreak();
  }
}

void StandInGame::OnTimerUp() {
  if (IsReview()) {
    EndReview();
    return;
  }
  BaseGame::OnTimerUp();
}

int StandInGame::ReviewNumber(const std::string& reviewName) {
  std::string lower = reviewName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Tested before the digits, so "Final Review 2" gives 4 and not 2. "Review 3" falls through to
  // the loop and gives 3.
  if (lower.find("final") != std::string::npos) return 4;
  for (const char digit : {'1', '2', '3'})
    if (!lower.empty() && lower.back() == digit) return digit - '0';
  return 0;
}

void StandInGame::EndReview() {
  // Nothing below, from the awards to the popup, runs unless the ending may begin.
  if (!BeginEnd()) return;
  const GameManager* game = GameManager::Instance();
  const int unit = game ? game->selectedUnit : currentUnit;
  std::string name;
  // If the lookup throws, the name stays empty and ReviewNumber gives 0: no trophy is written, but
  // the completion is still saved.
  try {
    if (game) name = game->FindReviewName(unit).value_or("");
  } catch (const std::exception& e) {
    GetLog().Error(std::string("The review's name cannot be read: ") + e.what());
  }
  // The completion and the best score are kept before the popup opens, so
  // leaving by any button loses neither.
  MarkCompleted(unit);
  AwardCompletionAchievements();
  const int number = ReviewNumber(name);
  // Numbers start at 1 and the list at 0, so 0 must be refused before the subtraction. Number 4
  // needs at least four entries and uses index 3.
  if (number < 1 || !currentUser->trophies ||
      static_cast<std::size_t>(number) > currentUser->trophies->size()) {
    GetLog().Error("Review \"" + name + "\" has no trophy");
  } else {
    std::int32_t& best = (*currentUser->trophies)[static_cast<std::size_t>(number - 1)];
    // Keeps the better result: with 80 stored, a score of 65 changes nothing.
    best = std::max(best, score);
  }
  SaveProgress();
  ReviewEndPopup* popup = reviewEndPopup.Get();
  if (!popup) {
    GetLog().Error("No review end popup in this scene");
    return;
  }
  GetLog().Info("Review end popup " + popup->Owner().Name() + ": " + std::to_string(score));
  // Filled in before it is activated, so it appears with this review's result.
  popup->UpdateReviewDisplay(score, name, runtimeAchievements);
  popup->Owner().SetActive(true);
}

void StandInGame::OnReplayGame() {
  if (!BeginLeave()) return;
  PlayClick();
  // Raised before the scene change is requested, so the flag is already set when the scene loads
  // again.
  if (GameManager* game = GameManager::Instance()) game->isReloading = true;
  ChangeSceneTo(GameSceneFor(UnitType()));
}
