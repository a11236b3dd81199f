/*
 * Forwards a cue's delay to a seconds timer and a frame timer: subscribers and resets go to both,
 * updates and completion to the one delayType selects.
 */
#include "soundcues/Delayer.h"

namespace Tessel::Animation::Runtime {

void Delayer::SetOnComplete(const std::vector<BaseTimer::Subscriber>& subscribers) {
  timer.SetOnComplete(subscribers);
  frameTimer.SetOnComplete(subscribers);
}

void Delayer::AddOnComplete(const void* key, BaseTimer::Action action) {
  // Copies the action, as the second timer takes it by move.
  timer.AddOnComplete(key, action);
  frameTimer.AddOnComplete(key, std::move(action));
}

void Delayer::RemoveOnComplete(const void* key) {
  timer.RemoveOnComplete(key);
  frameTimer.RemoveOnComplete(key);
}

void Delayer::Reset(const engine::Clock& clock) {
  // Both restart together, so delayType may change during a wait.
  timer.Reset(clock);
  frameTimer.Reset(clock);
}

void Delayer::Update(const engine::Clock& clock) {
  if (delayType == DelayType::Time)
    timer.Update(clock);
  else
    frameTimer.Update(clock);
}

bool Delayer::IsComplete() {
  return delayType == DelayType::Time ? timer.IsComplete() : frameTimer.IsComplete();
}

}  // namespace Tessel::Animation::Runtime
