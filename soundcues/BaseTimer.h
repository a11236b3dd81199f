// BaseTimer: a one-shot (or, with `loops`, re-arming) countdown of an
// animation cue, measured against the engine clock it is given. Each firing
// sets a completion flag that IsComplete hands out once, and calls every
// subscriber of onComplete.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {
class Clock;
}

namespace Tessel::Animation::Runtime {

class BaseTimer {
 public:
  using Action = std::function<void()>;

  virtual ~BaseTimer() = default;

  // Re-arms the timer each time it fires.
  bool loops = false;

  // Arms the timer: counting starts now, and an unread firing is dropped.
  virtual void Reset(const engine::Clock& clock) {
    (void)clock;
    _completed = false;
    _spent = false;
  }
  // Fires once the timer's span has run out since the last reset.
  virtual void Update(const engine::Clock& clock) = 0;

  // True once per firing: the flag is cleared by the same call.
  bool IsComplete();

  // Subscribers of onComplete, each under a key of the caller's (usually
  // its own address) so it can leave again; adding under a key replaces.
  void AddOnComplete(const void* key, Action action);
  void RemoveOnComplete(const void* key);
  struct Subscriber {
    const void* key = nullptr;
    Action action;
  };
  const std::vector<Subscriber>& OnComplete() const { return onComplete_; }
  void SetOnComplete(std::vector<Subscriber> subscribers) { onComplete_ = std::move(subscribers); }

 protected:
  // Sets the flag, then calls every subscriber.
  void FireOnComplete();

  // Set when the timer has fired and not yet been asked (IsComplete clears it).
  bool _completed = false;
  // A timer without loops fires once per Reset: reading IsComplete must not
  // make it fire (and its cue play) again on the next update.
  bool _spent = false;

 private:
  std::vector<Subscriber> onComplete_;
};

}  // namespace Tessel::Animation::Runtime
