// DoubleTapGame: the memory game. The robots hold their cards face down; a
// tap turns a card up to look, a second tap on it chooses it, and a tap on
// another robot turns the first card down and the new one up. After each
// answer the cards go face down, the answered card is replaced and the next
// word follows.
#pragma once

#include "minigames/TapGame.h"

class DoubleTapGame : public TapGame {
  ENGINE_COMPONENT(DoubleTapGame)

 public:
  static constexpr double kReplaceDelay = 0.8;

  template <class R>
  static void RegisterFields(R& r) {
    TapGame::RegisterFields(r);
    r.Operation("StartGame", &DoubleTapGame::StartGame)
        .Operation("StartQuestions", &DoubleTapGame::StartQuestions)
        .Operation("ReplaceAndAsk", &DoubleTapGame::ReplaceAndAsk)
        .Operation("Whistle", &DoubleTapGame::Whistle);
  }

  DoubleTapGame() = default;
  DoubleTapGame(const DoubleTapGame&) = default;
  ~DoubleTapGame() override = default;

  void OnCharacterTap(const engine::Notification& note) override;
  void OnCharacterAnimEnd(const engine::Notification& note) override;
  void OnCorrectAnswer() override;
  void OnWrongAnswer() override;
  void PauseGame() override;
  bool ReplacementPending() const { return replacePending_; }

 protected:
  int TutorialEntry() const override { return 3; }
  WindowManager::GameScenes ReplayScene() const override {
    return WindowManager::GameScenes::game3;
  }
  void ShowDealt(Robot&) override {}  // dealt face down
  void BeforeTaps() override;
  const char* WhistleName() const override { return "whistleforceon"; }
  void AnswerInTutorial(std::vector<TutorialHand::Move>& round,
                        const engine::Handle<Robot>& robot) override;

 private:
  // The answered robot's card goes down, and the replacement follows.
  void TurnDownAndReplace(Robot* answered);
  // The wrong card goes down while the right robot whistles with its card up.
  void TurnDownAndWhistle(Robot* wrong);
  bool replacePending_ = false;
};
