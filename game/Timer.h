// Timer: the countdown bar of the unit games. A filled image ("liquid") drains
// as the game's time runs, pulses (and may turn a warning colour) while little
// time is left, is refilled by a spent bonus with a short animation, and posts
// a notification once when it runs dry. The game controller arms, starts,
// pauses and refills it; it observes nothing itself.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/base/Color.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/ui/Image.h"

class Timer : public engine::Behaviour {
  ENGINE_COMPONENT(Timer)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("liquid", &Timer::liquid)
        .Field("timerUpNotificationName", &Timer::timerUpNotificationName)
        .Field("scaleValue", &Timer::scaleValue)
        .Field("pulseTime", &Timer::pulseTime)
        .Field("lowLevelColor", &Timer::lowLevelColor)
        .Field("changeColorOnLow", &Timer::changeColorOnLow)
        .Field("refillSnd", &Timer::refillSnd)
        .Operation("StartTimer", &Timer::StartTimer)
        .Operation("PauseTimer", &Timer::PauseTimer);
  }

  Timer() = default;
  Timer(const Timer&) = default;
  ~Timer() override = default;

  // Scene values.
  engine::Handle<engine::Image> liquid;
  std::string timerUpNotificationName;
  float scaleValue = 1.3f;
  float pulseTime = 0.4f;  // kept for the scenes; the pulse runs at kPulseHalfPeriod
  engine::Color lowLevelColor{1, 0, 0, 1};
  bool changeColorOnLow = false;
  std::shared_ptr<const engine::AudioClip> refillSnd;

  // Run-time state.
  float liquidLevel = 100;  // percent of totalTime left
  bool isPulsing = false;
  int kPercentageLowThreshold = 30;
  float totalTime = 30;
  bool timerStarted = false;
  float elapsedTime = 0;
  bool tweening = false;  // a refill is under way; no draining meanwhile

  static constexpr float kPulseHalfPeriod = 0.25f;
  static constexpr float kRefillTime = 1.5f;
  static constexpr float kPopTime = 0.3f;

  // A full, idle bar that lasts `newTotalTime` seconds.
  void InitialiseTimerGUI(float newTotalTime);
  void StartTimer();
  void PauseTimer();
  // Gives `moreLiquid` seconds back (never more than were used), animated;
  // the bar keeps whether it was draining. Refills during a refill add up.
  void AddLiquid(int moreLiquid);
  bool HasHalfTimeLeft() const;
  virtual void UpdateDisplay();

  // The steps of draining and refilling, open so the game's checks can drive them.
  void DeductTime();
  void TweenOnUpdateCallBack(float newValue);
  void TweenCompleteCallBack();
  void Pop();
  void ScaleBack();
  void StartPulsing();
  void StopPulsing();

 protected:
  void Start() override;
  void Update() override;

  // The fill shown, 0 to 1; the level itself when the scene gave no fill.
  float ShownFill() const;
  // The level for `used` seconds of totalTime; an empty bar when it has no time at all.
  float LevelFor(float used) const;

  // Set once the game has armed the bar, so the bar's own start (which may
  // come later, when the scene activates it) keeps the game's duration.
  bool armed_ = false;
  // Where the running refill ends, in used seconds; a second refill adds to it.
  float refillTarget_ = 0;
  static constexpr const char* kRefillTweenName = "refillTween";
};
