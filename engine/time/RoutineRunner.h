// RoutineRunner: runs routines on components. A routine runs at once up to
// its first wait, then resumes in the routines step of the frame in which its
// wait is over. Routines die with their component (destroyed or being
// destroyed); they can be stopped one by one or all of a component's at once.
// An exception that escapes a routine is logged and ends that routine.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/object/Handle.h"
#include "engine/time/Routine.h"

namespace engine {

class Clock;
class Component;
class Log;

class RoutineRunner {
 public:
  RoutineRunner(Clock& clock, Log& log) : clock_(clock), log_(log) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  template <class T>
  ValueRoutineHandle<T> Start(Component& owner, ValueRoutine<T> routine) {
    auto h = routine.Release();
    return ValueRoutineHandle<T>(Launch(owner, h, h.promise()));
  }

  void StopAll(const Component& owner);
  std::size_t RunningCount(const Component& owner) const;
  std::size_t RunningCount() const;

  // Resumes every routine whose wait is over; the frame loop calls it once
  // per frame.
  void Tick();
  // Seconds until a waiting routine is due to go on: 0 for one that waits
  // for frames or a condition, the time left for one that waits for time;
  // none when no routine waits so. Routines that wait for a tween, a sound
  // or a load go on when that one ends and are not counted.
  std::optional<double> SecondsToNextWake() const;

  const Clock& GetClock() const { return clock_; }

 private:
  friend std::shared_ptr<detail::RoutineState> detail::StartChild(RoutineRunner&, Component&,
                                                                  std::coroutine_handle<>,
                                                                  detail::PromiseBase&);
  struct Entry {
    Handle<Component> owner;
    const Component* ownerKey = nullptr;
    std::coroutine_handle<> frame;
    detail::PromiseBase* promise = nullptr;
    bool finished = false;
  };

  std::shared_ptr<detail::RoutineState> Launch(Component& owner, std::coroutine_handle<> frame,
                                               detail::PromiseBase& promise);
  // Resumes one routine; true when it has ended.
  bool Resume(Entry& e);
  bool WaitIsOver(const detail::PromiseBase& p) const;
  // Ends the routine if its owner is gone or it was stopped, else resumes it
  // when its wait is over.
  void Step(Entry& e);
  void Finish(Entry& e);

  Clock& clock_;
  Log& log_;
  std::vector<std::unique_ptr<Entry>> entries_;
  bool ticking_ = false;
};

}  // namespace engine
