/*
 * Judges a tap on a robot and lets the end of each animation start the next step: "correct" or
 * "whistle" leads to the next word, while "wrong" leads to the whistle first.
 */
#include "minigames/SingleTapGame.h"

#include "engine/base/Log.h"

void SingleTapGame::OnCharacterTap(const engine::Notification& note) {
  WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameInteractionEnabled) return;
  Robot* robot = Robot::Of(note);
  if (!robot || !currentCard) return;
  GetLog().Info("tap char");
  windows->DisableInteractionState();  // no more taps until the next word
  // Stored before the answer is judged, because WrongTap plays its animation on this robot.
  tappedChar = robot;
  if (Holds(currentCard, robot))
    OnCorrectAnswer();
  else
    OnWrongAnswer();
}

void SingleTapGame::OnCorrectAnswer() {
  GetLog().Info("correct");
  RunOrHoldBack([this] { RightTap(); });
}

void SingleTapGame::OnWrongAnswer() {
  GetLog().Info("wrong");
  RunOrHoldBack([this] { WrongTap(); });
}

void SingleTapGame::OnCharacterAnimEnd(const engine::Notification& note) {
  const std::string name = note.Get("anim");
  GetLog().Info(name + " just ended!");
  if (name == "correct" || name == "whistle")
    RunOrHoldBack([this] { ReplaceAndAsk(); });
  else if (name == "wrong")
    RunOrHoldBack([this] { Whistle(); });
}

void SingleTapGame::AnswerInTutorial(std::vector<TutorialHand::Move>& round,
                                     const engine::Handle<Robot>& robot) {
  // One tap on the robot with the word's picture: it smiles.
  round.push_back(TutorialHand::Touch([robot] {
    // The move runs later than it is built, so the handle is looked up again at the touch and a
    // robot gone by then is skipped.
    if (Robot* r = robot.Get()) r->playAnimation("correct");
  }));
  round.push_back(TutorialHand::Lift());
}
