// GrownUpGate: what stands before every way out of the child's world (the
// grown-ups' corner, the licence and credits pages, quitting, deleting). It
// asks for three numbers written as words ("seven, two, nine") on a keypad of
// big digits: easy for anyone who reads, nothing a pre-reader can guess. A new
// question each time, from the game's seeded random; three wrong answers close
// it, and it stays shut a little while so that tapping at random gets nowhere.
// One per world, on its own canvas above the scenes, surviving scene loads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/ui/Text.h"

namespace engine {
class World;
}

class GrownUpGate : public engine::Behaviour {
  ENGINE_COMPONENT(GrownUpGate)

 public:
  static constexpr const char* kObjectName = "GrownUpGate";
  static constexpr int kSortingOrder = 29000;  // above every scene, below the notices
  static constexpr int kDigits = 3;
  static constexpr int kTries = 3;
  static constexpr double kShutSeconds = 20;  // after three wrong answers
  static constexpr float kKeySize = 150;
  static constexpr const char* kNumberWords[] = {"zero", "one", "two",   "three", "four",
                                                 "five", "six", "seven", "eight", "nine"};

  // The one gate of the world, made when missing.
  static GrownUpGate& Ensure(engine::World& world);
  // Asks the grown-up; `onOpen` runs once, after a right answer. `why` is for
  // the log ("quit", "corner", "licence"...).
  static void Ask(engine::World& world, std::string why, std::function<void()> onOpen);
  // The back key outside a game: asks before `onOpen` unless the gate is up
  // (there the back key only closes it).
  static void OnBackKey(engine::World& world, std::string why, std::function<void()> onOpen);
  // The back key on the boot screen, the map, practice and trophies: quits,
  // once the gate is answered.
  static void QuitOnBackKey(engine::World& world);
  static bool IsOpenIn(const engine::World& world);

  void Close();
  bool IsOpen() const;
  // A key of the keypad, as its button calls it.
  void PressDigit(int digit);
  // What the grown-up is asked, as shown ("seven, two, nine").
  const std::string& QuestionWords() const { return words_; }
  int WrongAnswers() const { return wrong_; }

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Build();
  void Open(std::string why, std::function<void()> onOpen);
  void NewQuestion();
  void ShowTyped();
  bool IsShut() const;

  engine::Handle<engine::SceneObject> root_;
  engine::Handle<engine::SceneObject> keypad_;
  engine::Handle<engine::Text> question_;
  engine::Handle<engine::Text> typed_;
  engine::Handle<engine::Text> hint_;
  std::function<void()> onOpen_;
  std::string why_;
  std::string answer_;
  std::string entered_;
  std::string words_;
  int wrong_ = 0;
  double shutUntil_ = -1;
  std::int64_t closedFrame_ = -1;
  std::int64_t openedFrame_ = -1;
};
