#include "game/Timer.h"

#include <algorithm>
#include <exception>

#include "core/AudioManager.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenEngine.h"
#include "game/ScalePop.h"

void Timer::Start() {
  // Armed by the game before the scene activated the bar: its duration and
  // state stand, the default only serves a bar nobody armed.
  if (!armed_) {
    timerStarted = false;
    elapsedTime = 0;
    totalTime = 30;
    liquidLevel = 100;
  }
  UpdateDisplay();
}

void Timer::Update() {
  if (!timerStarted || tweening) return;
  elapsedTime += DeltaTime();
  liquidLevel = LevelFor(elapsedTime);
  DeductTime();
}

void Timer::InitialiseTimerGUI(float newTotalTime) {
  armed_ = true;
  totalTime = newTotalTime;
  timerStarted = false;
  elapsedTime = 0;
  liquidLevel = 100;
  UpdateDisplay();
}

void Timer::StartTimer() { timerStarted = true; }

void Timer::PauseTimer() { timerStarted = false; }

bool Timer::HasHalfTimeLeft() const { return ShownFill() >= 0.5f; }

void Timer::UpdateDisplay() {
  if (liquid) liquid->SetFillAmount(liquidLevel / 100);
}

float Timer::ShownFill() const {
  if (liquid) return liquid->FillAmount();
  return std::clamp(liquidLevel / 100, 0.0f, 1.0f);
}

float Timer::LevelFor(float used) const {
  if (totalTime <= 0) return 0;
  return (totalTime - used) / totalTime * 100;
}

void Timer::DeductTime() {
  if (liquidLevel <= 0) {
    liquidLevel = 0;
    // Only a draining bar runs out: a dry bar being refilled passes through
    // zero again and must not tell the game a second time.
    if (timerStarted) {
      timerStarted = false;
      PostNotification(timerUpNotificationName);
    }
  }
  UpdateDisplay();
  const auto threshold = static_cast<float>(kPercentageLowThreshold);
  if (liquidLevel < threshold) StartPulsing();
  if (liquidLevel > threshold && isPulsing) StopPulsing();
}

void Timer::AddLiquid(int moreLiquid) {
  if (!refillSnd) {
    GetLog().Warning("Timer: no refill sound on " + Owner().Name() + "; refilling quietly");
  } else if (AudioManager* audio = AudioManager::Main()) {
    try {
      audio->PlayNewSound(refillSnd);
    } catch (const std::exception& e) {
      GetLog().Warning(std::string("Timer: refill sound not played: ") + e.what());
    }
  } else {
    GetLog().Warning("Timer: no audio manager for the refill sound");
  }
  // A refill during a refill adds to where the first was going, from where
  // the bar is now; one tween runs, so the two never fight over the level.
  const float from = elapsedTime;
  const float base = tweening ? refillTarget_ : elapsedTime;
  if (tweening) Tweens().Stop(Owner(), kRefillTweenName);
  tweening = true;
  const float target = std::max(0.0f, base - static_cast<float>(moreLiquid));
  refillTarget_ = target;
  engine::TweenOptions options;
  options.name = kRefillTweenName;
  options.time = kRefillTime;
  options.onUpdate = [this](float value) { TweenOnUpdateCallBack(value); };
  options.onComplete = [this] { TweenCompleteCallBack(); };
  ValueTo(Owner(), from, target, std::move(options));
}

void Timer::TweenOnUpdateCallBack(float newValue) {
  elapsedTime = newValue;
  liquidLevel = LevelFor(newValue);
  DeductTime();
}

void Timer::TweenCompleteCallBack() {
  tweening = false;
  Pop();
}

void Timer::Pop() {
  ScalePop::Grow(*this, scaleValue, kPopTime, [this] { ScaleBack(); });
}

void Timer::ScaleBack() { ScalePop::SpringBack(*this, kPopTime); }

void Timer::StartPulsing() {
  if (isPulsing) return;
  if (changeColorOnLow && liquid) liquid->color = lowLevelColor;
  isPulsing = true;
  Owner().GetTransform().SetLocalScale(engine::Vector3::One());
  engine::TweenOptions options;
  options.time = kPulseHalfPeriod;
  options.ease = engine::Ease::Linear;
  options.loop = engine::LoopType::PingPong;
  options.name = "scaleTween";
  ScaleTo(Owner(), {.x = scaleValue, .y = scaleValue}, std::move(options));
}

void Timer::StopPulsing() {
  if (changeColorOnLow && liquid) liquid->color = engine::Color::White();
  Tweens().Stop(Owner(), "scaleTween");
  isPulsing = false;
  Owner().GetTransform().SetLocalScale(engine::Vector3::One());
}
