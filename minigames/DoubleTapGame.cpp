#include "minigames/DoubleTapGame.h"

#include "engine/base/Log.h"

void DoubleTapGame::OnCharacterTap(const engine::Notification& note) {
  WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameInteractionEnabled) return;
  Robot* robot = Robot::Of(note);
  if (!robot || !currentCard) return;
  GetLog().Info("tap char");
  Robot* up = tappedChar.Get();
  if (up && robot == up) {
    if (Holds(currentCard, robot))
      OnCorrectAnswer();
    else
      OnWrongAnswer();
  } else {
    if (up) up->playAnimation("flipoff");
    tappedChar = robot;
    robot->playAnimation("flipon");
  }
  // Back on when the card has turned, or with the next word.
  windows->DisableInteractionState();
}

void DoubleTapGame::OnCorrectAnswer() {
  RunOrHoldBack([this] { RightTap(); });
}

void DoubleTapGame::OnWrongAnswer() {
  RunOrHoldBack([this] { WrongTap(); });
}

void DoubleTapGame::TurnDownAndReplace(Robot* answered) {
  if (answered) answered->playAnimation("flipoff");
  replacePending_ = true;
  Invoke("ReplaceAndAsk", kReplaceDelay, [this] {
    replacePending_ = false;
    ReplaceAndAsk();
  });
}

void DoubleTapGame::TurnDownAndWhistle(Robot* wrong) {
  if (wrong) wrong->playAnimation("flipoff");
  Whistle();
}

void DoubleTapGame::OnCharacterAnimEnd(const engine::Notification& note) {
  const std::string name = note.Get("anim");
  GetLog().Info(name + " just ended!");
  // Kept by handle: a held-back step may run after the robot is gone.
  const engine::Handle<Robot> robot = Robot::Of(note);
  // Each step is held back whole while paused, so the card still goes down
  // and the next word still comes after the resume.
  if (name == "correct" || name == "whistle") {
    RunOrHoldBack([this, robot] { TurnDownAndReplace(robot.Get()); });
  } else if (name == "wrong") {
    RunOrHoldBack([this, robot] { TurnDownAndWhistle(robot.Get()); });
  } else if (name == "flipon") {
    RunOrHoldBack([] {
      if (WindowManager* windows = WindowManager::Instance()) windows->DefaultInteractionState();
    });
  }
}

void DoubleTapGame::BeforeTaps() {
  // Every card goes down before a word is asked, a wrong one left up included.
  for (const engine::Handle<Robot>& handle : characters) {
    if (Robot* robot = handle.Get(); robot && !robot->picIsHidden) robot->playAnimation("flipoff");
  }
  tappedChar = nullptr;
}

void DoubleTapGame::PauseGame() {
  if (!IsRunning()) return;
  const bool replacing = replacePending_;
  if (replacing) {
    CancelInvoke("ReplaceAndAsk");
    replacePending_ = false;
  }
  BaseGame::PauseGame();
  // The replacement waits for the resume instead of being lost.
  if (replacing) RunOrHoldBack([this] { ReplaceAndAsk(); });
}

void DoubleTapGame::AnswerInTutorial(std::vector<TutorialHand::Move>& round,
                                     const engine::Handle<Robot>& robot) {
  // A tap turns the card up to look; a second tap on it chooses it.
  round.push_back(TutorialHand::Touch([robot] {
    if (Robot* r = robot.Get()) r->playAnimation("flipon");
  }));
  round.push_back(TutorialHand::Lift());
  round.push_back(TutorialHand::Pause(1.4f));
  round.push_back(TutorialHand::Touch([robot] {
    if (Robot* r = robot.Get()) r->playAnimation("correct");
  }));
  round.push_back(TutorialHand::Lift());
  round.push_back(TutorialHand::Pause(1.6f));
  round.push_back(TutorialHand::Step([robot] {
    if (Robot* r = robot.Get()) r->playAnimation("flipoff");
  }));
}
