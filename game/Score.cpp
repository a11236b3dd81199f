/*
 * Keeps a score and a target as floats, writes both labels and picks one of four pictures from
 * their ratio. UpdateScore ends in UpdateDisplay, which starts a pop when the picture changes. The
 * pop then runs by tween callbacks from Pop to ScaleBack to StopTween, with tweening true all the
 * way. ForceDisplay writes the labels and picture directly and leaves the stored numbers alone.
 */
#include "game/Score.h"

#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "game/ScalePop.h"

namespace {

// A whole score shows without decimals ("12", not "12.0"); anything else as
// the shortest form that reads back the same.
std::string Number(float value) {
  // The size limit keeps the cast within long long, and the finite test comes first because
  // infinity equals its own trunc. 12.5 fails the whole-number test and is printed by %g.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9f)
    return std::to_string(static_cast<long long>(value));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

}  // namespace

void Score::InitialiseScoreGUI(int newTarget) {
  currentScore = 0;
  targetScore = static_cast<float>(newTarget);
  UpdateDisplay();
}

void Score::UpdateScore(int newScore) {
  currentScore = static_cast<float>(newScore);
  if (targetScore <= static_cast<float>(newScore)) {
    // Clamped before the display is drawn: with a target of 20, a score of 23 is stored as 20,
    // reads "20" over "/20" and selects level4.
    currentScore = targetScore;
    PostNotification(scoreAchieveNotificationName);
  }
  UpdateDisplay();
}

void Score::UpdateDisplay() {
  if (engine::Text* label = currentScoreTxt.Get()) label->text = Number(currentScore);
  if (engine::Text* label = targetScoreTxt.Get()) label->text = "/" + Number(targetScore);

  // With a target of 20, a score of 13 gives 0.65 and level2, while 14 gives 0.7 and level3.
  const float x = currentScore / targetScore;
  if (std::isnan(x)) return;  // no target and no score yet: nothing to picture
  const std::shared_ptr<const engine::Sprite>& level = x < 0.25f   ? level1
                                                       : x < 0.66f ? level2
                                                       : x < 1.0f  ? level3
                                                                   : level4;
  engine::Image* base = baseRenderer.Get();
  if (!base) {
    GetLog().Warning("Score: no baseRenderer on " + Owner().Name());
    return;
  }
  if (!level) GetLog().Warning("Score: a level picture is missing on " + Owner().Name());
  // Compare before assigning, or the change could no longer be seen. Updates that stay within one
  // level swap nothing and do not pop.
  if (base->sprite != level) Pop();
  base->sprite = level;
}

void Score::ForceDisplay(int tmpScore, int tmpTarget) {
  if (engine::Text* label = currentScoreTxt.Get()) label->text = std::to_string(tmpScore);
  if (engine::Text* label = targetScoreTxt.Get()) label->text = "/" + std::to_string(tmpTarget);
  // Whole-number division, so 19 of 20 gives 0 and level1 while 20 of 20 gives 1 and level4; the
  // two middle pictures are not used here. The zero test avoids a division by zero.
  const int quotient = tmpTarget == 0 ? 0 : tmpScore / tmpTarget;
  if (engine::Image* base = baseRenderer.Get())
    base->sprite = quotient > 0 ? level4 : level1;
  else
    GetLog().Warning("Score: no baseRenderer on " + Owner().Name());
}

void Score::Pop() {
  if (tweening) return;  // pops do not stack
  // Stays true through both halves until StopTween clears it. A level change in that time still
  // swaps the picture, but without a second pop.
  tweening = true;
  ScalePop::Grow(*this, scaleSize, tweenTime * 0.5f, [this] { ScaleBack(); });
}

void Score::ScaleBack() {
  ScalePop::SpringBack(*this, tweenTime * 0.5f, [this] { StopTween(); });
}

void Score::StopTween() { tweening = false; }
