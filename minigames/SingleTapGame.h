// SingleTapGame: the robots hold their cards face up; the speaker says a word
// and the child taps the robot with its picture. A right tap makes it smile;
// a wrong one makes the tapped robot grimace and the right one whistle. The
// answered card is then replaced and the next word follows.
#pragma once

#include "minigames/TapGame.h"

class SingleTapGame : public TapGame {
  ENGINE_COMPONENT(SingleTapGame)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    TapGame::RegisterFields(r);
    r.Operation("StartGame", &SingleTapGame::StartGame)
        .Operation("StartQuestions", &SingleTapGame::StartQuestions)
        .Operation("ReplaceAndAsk", &SingleTapGame::ReplaceAndAsk)
        .Operation("Whistle", &SingleTapGame::Whistle);
  }

  SingleTapGame() = default;
  SingleTapGame(const SingleTapGame&) = default;
  ~SingleTapGame() override = default;

  void OnCharacterTap(const engine::Notification& note) override;
  void OnCharacterAnimEnd(const engine::Notification& note) override;
  void OnCorrectAnswer() override;
  void OnWrongAnswer() override;

 protected:
  int TutorialEntry() const override { return 1; }
  WindowManager::GameScenes ReplayScene() const override {
    return WindowManager::GameScenes::game1;
  }
  void ShowDealt(Robot& robot) override { robot.playAnimation("flipon"); }
  void AnswerInTutorial(std::vector<TutorialHand::Move>& round,
                        const engine::Handle<Robot>& robot) override;
};
