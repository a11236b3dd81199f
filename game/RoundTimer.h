// RoundTimer: the review game's per-question bar. The same bar as Timer,
// re-armed for every question, with a running score label that counts each
// gain up in steps, and the table that turns the time left into the points
// of a correct answer.
#pragma once

#include "engine/object/Handle.h"
#include "engine/tween/TweenOptions.h"
#include "engine/ui/Text.h"
#include "game/Timer.h"

class RoundTimer : public Timer {
  ENGINE_COMPONENT(RoundTimer)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    Timer::RegisterFields(r);
    r.Field("scoreText", &RoundTimer::scoreText);
  }

  RoundTimer() { kPercentageLowThreshold = 25; }
  RoundTimer(const RoundTimer&) = default;
  ~RoundTimer() override = default;

  engine::Handle<engine::Text> scoreText;
  int currentScore = 0;
  int destinationScore = 0;
  int baseScore = 0;
  int scoreInc = 0;  // a fifth of the points being added, truncated

  static constexpr float kCountUpTime = 0.8f;

  void UpdateScore(int newScore);
  // Adds `newScore` points to the shown score, counted up in fifths.
  void AnimateScore(int newScore);
  // The points a correct answer is worth with the time now left.
  int PercentageBasedScore() const;
  void UpdateDisplay() override;

  // The count-up's steps.
  void AnimScoreUpdate(float newValue);
  void AnimScoreComplete();

 protected:
  void Start() override;

 private:
  void ShowScore();

  // The running count-up; a copy of the bar starts without one.
  struct CountUp {
    CountUp() = default;
    CountUp(const CountUp&) {}
    CountUp& operator=(const CountUp&) { return *this; }
    engine::TweenId id = 0;
  };
  CountUp countUp_;
};
