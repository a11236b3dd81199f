// StandInGame: the plain game that plays a unit until its real game exists.
// The speaker says the asked card's word and three big picture buttons show
// it and two other cards of the unit; a tap on the right one scores. In a
// review each question runs against the round timer, ten questions long.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/BaseGame.h"
#include "game/ReviewEndPopup.h"

class StandInGame : public BaseGame {
  ENGINE_COMPONENT(StandInGame)

 public:
  static constexpr int kAnswerCount = 3;

  template <class R>
  static void RegisterFields(R& r) {
    BaseGame::RegisterFields(r);
    r.Field("answerButtons", &StandInGame::answerButtons)
        .Field("answerImages", &StandInGame::answerImages)
        .Field("reviewEndPopup", &StandInGame::reviewEndPopup)
        .Field("questionPause", &StandInGame::questionPause)
        .Field("reviewQuestionCount", &StandInGame::reviewQuestionCount)
        .Field("reviewQuestionTime", &StandInGame::reviewQuestionTime)
        .Operation("AskQuestion", &StandInGame::AskQuestion);
  }

  StandInGame() = default;
  StandInGame(const StandInGame&) = default;
  ~StandInGame() override = default;

  // Scene values.
  std::vector<engine::Handle<engine::Button>> answerButtons;  // the big picture buttons
  std::vector<engine::Handle<engine::Image>> answerImages;    // their pictures, same order
  engine::Handle<ReviewEndPopup> reviewEndPopup;
  float questionPause = 1.0f;  // seconds between an answer and the next question
  int reviewQuestionCount = 10;
  float reviewQuestionTime = 10;  // seconds of the round timer per review question

  // Run-time state: the card each button shows, and where the game is.
  std::vector<CardPtr> shownCards;
  int questionsAsked = 0;
  bool questionOpen = false;  // a question waits for its answer

  void InitScene() override;
  void InitGame() override;
  void AskQuestion() override;
  bool OnTutorialTap() override;
  void SceneIntro() override;
  void OnTimerUp() override;
  void OnCardSpriteLoad() override;
  void OnReplayGame() override;
  int CardsDealtAtOnce() const override { return kAnswerCount; }

  // A tap on answer button `slot`.
  void OnAnswerTap(int slot);
  // The round timer ran out before an answer: counts as wrong.
  void OnRoundTimerUp();
  // The review's number for its trophy: 4 for a final review, else 1 to 3
  // from the name's end; 0 when the name says none.
  static int ReviewNumber(const std::string& reviewName);

 protected:
  void Start() override;
  void OnCorrectAnswer() override;
  void OnWrongAnswer() override;

 private:
  void Answered(bool right);
  void EndReview();
  void ShowCards();
};
