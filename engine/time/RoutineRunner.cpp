/*
 * Drives coroutines on behalf of components: Launch gives each frame an Entry and runs it to its
 * first wait, and Tick later steps the entries whose wait is over. Ending takes two stages: Finish
 * or a stop flag marks the routine, then the sweep at the end of Tick destroys its frame and drops
 * its entry. While Tick steps routines, entries_ can therefore only grow, which lets a body start
 * or stop routines, itself included.
 */
#include "engine/time/RoutineRunner.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/time/Clock.h"

namespace engine {

namespace detail {

double GameTimeOf(const RoutineRunner& runner) { return runner.GetClock().Time(); }
double RealTimeOf(const RoutineRunner& runner) { return runner.GetClock().RealTimeSinceStartup(); }
std::int64_t FrameOf(const RoutineRunner& runner) { return runner.GetClock().FrameCount(); }

// Goes through Launch, so the child gets an entry of its own and has already run to its first wait
// when this returns.
std::shared_ptr<RoutineState> StartChild(RoutineRunner& runner, Component& owner,
                                         std::coroutine_handle<> frame, PromiseBase& promise) {
  return runner.Launch(owner, frame, promise);
}

}  // namespace detail

RoutineRunner::~RoutineRunner() {
  for (auto& e : entries_)
    if (e->frame) e->frame.destroy();
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine) {
  // Once released, the frame is the runner's to destroy, in the sweep or in the destructor.
  auto h = routine.Release();
  return RoutineHandle(Launch(owner, h, h.promise()));
}

std::shared_ptr<detail::RoutineState> RoutineRunner::Launch(Component& owner,
                                                            std::coroutine_handle<> frame,
                                                            detail::PromiseBase& promise) {
  // The body runs inside Resume below, so whatever it reads from its promise has to be set first.
  promise.runner = this;
  promise.owner = &owner;
  // Shared, so the caller can still read it after the sweep has destroyed the frame along with its
  // promise.
  auto state = promise.state;
  auto entry = std::make_unique<Entry>();
  entry->owner = Handle<Component>(owner);
  // The handle tells whether the component still exists; the plain address is what StopAll and
  // RunningCount match on.
  entry->ownerKey = &owner;
  entry->frame = frame;
  entry->promise = &promise;
  // The Entry sits behind a unique_ptr, so this reference survives a reallocation of entries_ when
  // the body starts a child.
  Entry& ref = *entry;
  entries_.push_back(std::move(entry));
  // Run up to the first wait now, as a caller expects.
  if (owner.IsDestroyPending() || Resume(ref)) Finish(ref);
  return state;
}

std::optional<double> RoutineRunner::SecondsToNextWake() const {
  using Kind = detail::WaitCondition::Kind;
  std::optional<double> next;
  for (const auto& e : entries_) {
    if (e->finished || !e->owner || !e->promise) continue;
    const auto& w = e->promise->wait;
    double in = 0;
    switch (w.kind) {
      // A deadline of 12.5 at game time 12.0 gives 0.5; a deadline already passed gives a negative
      // number, raised to 0 below.
      case Kind::GameTime: in = w.until - clock_.Time(); break;
      case Kind::RealTime: in = w.until - clock_.RealTimeSinceStartup(); break;
      case Kind::Routine:
      case Kind::Signal: continue;
      default: in = 0; break;
    }
    in = std::max(0.0, in);
    if (!next || in < *next) next = in;
  }
  return next;
}

// A wait whose predicate, routine or signal is empty counts as over, so the routine goes on
// instead of hanging. The predicate may throw; Step catches that.
bool RoutineRunner::WaitIsOver(const detail::PromiseBase& p) const {
  using Kind = detail::WaitCondition::Kind;
  const auto& w = p.wait;
  switch (w.kind) {
    case Kind::None: return true;
    case Kind::GameTime: return clock_.Time() >= w.until - 1e-9;
    case Kind::RealTime: return clock_.RealTimeSinceStartup() >= w.until - 1e-9;
    case Kind::Frame: return clock_.FrameCount() >= w.frame;
    case Kind::Predicate: return !w.predicate || w.predicate();
    case Kind::Routine: return !w.other || w.other->done;
    case Kind::Signal: return !w.signal || w.signal->done;
  }
  return true;
}

bool RoutineRunner::Resume(Entry& e) {
  // Cleared before resuming, because the body sets its next wait while it runs and clearing
  // afterwards would wipe that out.
  e.promise->wait = {};
  e.frame.resume();
  if (e.promise->exception) {
    try {
      std::rethrow_exception(e.promise->exception);
    } catch (const std::exception& ex) {
      log_.Error("Exception in a routine on " + e.ownerKey->Owner().Path() + ": " + ex.what());
    } catch (...) {
      log_.Error("Exception in a routine on " + e.ownerKey->Owner().Path());
    }
    return true;
  }
  return e.frame.done();
}

void RoutineRunner::Step(Entry& e) {
  if (e.finished) return;
  Component* owner = e.owner.Get();
  if (!owner || owner->IsDestroyPending() || e.promise->state->stopped) {
    Finish(e);
    return;
  }
  // A throwing wait condition is the routine's own code failing: log it and
  // end that routine, like an exception from its body.
  bool over = false;
  try {
    over = WaitIsOver(*e.promise);
  } catch (const std::exception& ex) {
    log_.Error("Exception in a routine's wait on " + owner->Owner().Path() + ": " + ex.what());
    Finish(e);
    return;
  } catch (...) {
    log_.Error("Exception in a routine's wait on " + owner->Owner().Path());
    Finish(e);
    return;
  }
  if (over && Resume(e)) Finish(e);
}

void RoutineRunner::Finish(Entry& e) {
  if (e.finished) return;
  e.finished = true;
  // Routines awaiting this one look at this flag, through WaitIsOver and the second loop of Tick.
  e.promise->state->done = true;
  // The frame is destroyed by the sweep, never while it may be running.
}

// Sets flags and leaves the frames alone, so a routine that stops its own component's routines
// still runs on to its next wait before it is ended.
void RoutineRunner::StopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e->ownerKey == &owner) e->promise->state->stopped = true;
}

std::size_t RoutineRunner::RunningCount(const Component& owner) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->ownerKey == &owner && !e->finished && !e->promise->state->stopped && e->owner;
      }));
}

std::size_t RoutineRunner::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(),
      [](const auto& e) { return !e->finished && !e->promise->state->stopped && e->owner; }));
}

void RoutineRunner::Tick() {
  // A nested call from a routine's body must do nothing, as its sweep could destroy a frame that
  // is still running.
  if (ticking_) return;
  ticking_ = true;
  // Routines started during the tick have already run to their first wait.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) Step(*entries_[i]);
  // A routine that ended above may be awaited by one visited before it (a
  // parent by its child): its wait is over in this frame, so it goes on now.
  for (bool resumed = true; resumed;) {
    // Passes repeat until one resumes nothing, since each ending may release another routine. With
    // grandparent, parent and child at 0, 1 and 2, the child ends in the loop above, the first
    // pass resumes the parent and, if that ends, the second pass resumes the grandparent.
    resumed = false;
    for (std::size_t i = 0; i < n; ++i) {
      Entry& e = *entries_[i];
      const auto& wait = e.promise->wait;
      if (e.finished || wait.kind != detail::WaitCondition::Kind::Routine || !wait.other ||
          !wait.other->done)
        continue;
      Step(e);
      resumed = true;
    }
  }
  ticking_ = false;
  // Sweep: destroy the frames of every routine that ended or was stopped.
  for (auto& e : entries_) {
    // Catches routines stopped after their turn above. Their done flag is set after the passes, so
    // a routine awaiting one goes on in the next Tick.
    if (!e->finished && (e->promise->state->stopped || !e->owner)) Finish(*e);
  }
  for (auto& e : entries_)
    if (e->finished && e->frame) {
      // An Entry does not destroy its frame by itself, so this has to come before the erase.
      e->frame.destroy();
      e->frame = {};
    }
  std::erase_if(entries_, [](const auto& e) { return e->finished; });
}

}  // namespace engine
