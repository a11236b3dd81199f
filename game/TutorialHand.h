// TutorialHand: the intro's robot arm, playing a game on its own objects to
// show a child how it is played. A game hands it one round of moves — going
// to a point (met where it is at each frame, so a robot riding a belt is
// caught), a touch with a ring where the fingertip lands, a lift, a pause, a
// step of the game's own — and the arm plays the round again and again until
// it is stopped. It can carry an object along with its fingertip.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"

class TutorialHand : public engine::Behaviour {
  ENGINE_COMPONENT(TutorialHand)

 public:
  static constexpr float kTouchSeconds = 0.25f;
  static constexpr float kTouchScale = 0.85f;  // the arm presses in this much
  static constexpr float kRingSeconds = 0.5f;

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("ring", &TutorialHand::ring).Field("restAt", &TutorialHand::restAt);
  }

  TutorialHand() = default;
  TutorialHand(const TutorialHand&) = default;
  ~TutorialHand() override = default;

  // Scene values: the ring shown where a touch lands, and where the arm
  // waits between rounds (world point, off the screen's edge).
  engine::Handle<engine::Image> ring;
  engine::Vector3 restAt{1250, -800, 0};

  struct Move {
    enum class Kind { Pause, GoTo, Touch, Lift, Step };
    Kind kind = Kind::Pause;
    float seconds = 0;
    std::function<engine::Vector3()> to;  // GoTo: the world point, asked each frame
    std::function<void()> step;           // Step, and Touch as the fingertip lands
  };
  static Move Pause(float seconds) { return {Move::Kind::Pause, seconds, {}, {}}; }
  static Move GoTo(std::function<engine::Vector3()> to, float seconds) {
    return {Move::Kind::GoTo, seconds, std::move(to), {}};
  }
  static Move Touch(std::function<void()> then = {}) {
    return {Move::Kind::Touch, kTouchSeconds, {}, std::move(then)};
  }
  static Move Lift() { return {Move::Kind::Lift, kTouchSeconds, {}, {}}; }
  static Move Step(std::function<void()> step) {
    return {Move::Kind::Step, 0, {}, std::move(step)};
  }
  // The world point of an object's centre now; the origin once it is gone.
  static std::function<engine::Vector3()> At(const engine::SceneObject& object);

  // Shows the arm at its rest and plays `round` until Stop.
  void Play(std::vector<Move> round);
  // Hides the arm and the ring, drops what it carries; no move runs after.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Rounds begun since Play.
  int Rounds() const { return rounds_; }
  // What follows the fingertip from now on (none: nothing).
  void Carry(engine::SceneObject* object);

 private:
  void Begin(std::size_t index);
  void Next();
  void ShowRing();
  void SetPlace(engine::Vector3 world);

  std::vector<Move> round_;
  std::size_t at_ = 0;
  bool playing_ = false;
  int rounds_ = 0;
  // Counts Play and Stop, so a move of an earlier round never goes on.
  unsigned generation_ = 0;
  engine::Vector3 from_{};
  engine::Handle<engine::SceneObject> carried_;
  engine::Vector3 carriedOffset_{};
};
