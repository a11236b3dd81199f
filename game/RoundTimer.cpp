#include "game/RoundTimer.h"

#include <string>

#include "engine/tween/TweenEngine.h"

void RoundTimer::Start() {
  if (!armed_) {
    timerStarted = false;
    elapsedTime = 0;
    totalTime = 30;
    liquidLevel = 100;
  }
  kPercentageLowThreshold = 25;
  UpdateDisplay();
  AnimateScore(0);
}

void RoundTimer::UpdateDisplay() {
  Timer::UpdateDisplay();
  ShowScore();
}

void RoundTimer::UpdateScore(int newScore) { AnimateScore(newScore); }

void RoundTimer::AnimateScore(int newScore) {
  // Quick answers can land while the last gain is still counting up: that
  // gain is shown whole first, so no points are lost to the newer count.
  if (countUp_.id != 0) {
    Tweens().Stop(countUp_.id);
    countUp_.id = 0;
    currentScore = destinationScore;
  }
  destinationScore = currentScore + newScore;
  baseScore = currentScore;
  scoreInc = newScore / 5;
  engine::TweenOptions options;
  options.time = kCountUpTime;
  options.onUpdate = [this](float value) { AnimScoreUpdate(value); };
  options.onComplete = [this] { AnimScoreComplete(); };
  countUp_.id = ValueTo(Owner(), 0, 1, std::move(options));
}

void RoundTimer::AnimScoreUpdate(float newValue) {
  if (newValue < 0.2f)
    currentScore = baseScore + scoreInc;
  else if (newValue < 0.4f)
    currentScore = baseScore + 2 * scoreInc;
  else if (newValue < 0.6f)
    currentScore = baseScore + 3 * scoreInc;
  else if (newValue < 0.8f)
    currentScore = baseScore + 4 * scoreInc;
  ShowScore();
}

void RoundTimer::AnimScoreComplete() {
  countUp_.id = 0;
  currentScore = destinationScore;
  ShowScore();
}

int RoundTimer::PercentageBasedScore() const {
  // Whole percent of time left, truncated; in float the table's edges (76, 50,
  // 25) come back whole from the fill.
  const int p = static_cast<int>(ShownFill() * 100);
  if (p > 75) return 140;
  if (p >= 50) return 70;
  if (p >= 25) return 40;
  return 20;
}

void RoundTimer::ShowScore() {
  if (scoreText) scoreText->text = std::to_string(currentScore);
}
