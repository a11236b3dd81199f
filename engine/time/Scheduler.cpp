/*
 * Keeps a list of timed calls, each tied to a component, and runs the due ones from Tick. The
 * Invoke variants all end in Add, which turns a delay into an absolute game time and numbers the
 * entry. Cancelling sets a flag, and Tick does the removing, before and after its calls. The
 * sequence number is both the tie-break between equal due times and the way Tick finds an entry
 * again after other calls have changed the list.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/time/Clock.h"

namespace engine {

void Scheduler::Add(Component& owner, std::string name, double delay, double interval,
                    std::function<void()> op) {
  Entry e;
  e.owner = Handle<Component>(owner);
  e.ownerKey = &owner;
  e.name = std::move(name);
  // A negative delay counts as 0, so the call is due at the next Tick.
  e.due = clock_.Time() + std::max(0.0, delay);
  e.interval = interval;
  e.op = std::move(op);
  e.sequence = nextSequence_++;
  entries_.push_back(std::move(e));
}

// The name is looked up when the call runs, so an unknown one is logged then and not when it is
// scheduled. The handle makes the call do nothing if the component has gone by that time.
std::function<void()> Scheduler::OperationByName(Component& owner, const std::string& name) {
  Handle<Component> handle(owner);
  return [this, handle, name] {
    Component* c = handle.Get();
    if (c && !c->CallOperation(name))
      log_.Error("No operation " + name + " on " + c->Type().Name() + " " + c->Owner().Path());
  };
}

void Scheduler::Invoke(Component& owner, std::string name, double delay, std::function<void()> op) {
  Add(owner, std::move(name), delay, -1, std::move(op));
}

void Scheduler::Invoke(Component& owner, std::string name, double delay) {
  // Built in its own statement because name is moved from in the next one; within a single call
  // the move could come first.
  auto op = OperationByName(owner, name);
  Add(owner, std::move(name), delay, -1, std::move(op));
}

void Scheduler::InvokeRepeating(Component& owner, std::string name, double delay, double interval,
                                std::function<void()> op) {
  // A negative interval means "once" to Tick, so it is raised to 0, which means every frame.
  Add(owner, std::move(name), delay, std::max(0.0, interval), std::move(op));
}

void Scheduler::InvokeRepeating(Component& owner, std::string name, double delay, double interval) {
  auto op = OperationByName(owner, name);
  Add(owner, std::move(name), delay, std::max(0.0, interval), std::move(op));
}

void Scheduler::Cancel(const Component& owner, std::string_view name) {
  for (auto& e : entries_)
    if (e.ownerKey == &owner && e.name == name) e.cancelled = true;
}

void Scheduler::CancelAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.ownerKey == &owner) e.cancelled = true;
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !e.cancelled && e.ownerKey == &owner && e.name == name && e.owner;
  });
}

bool Scheduler::IsInvoking(const Component& owner) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !e.cancelled && e.ownerKey == &owner && e.owner;
  });
}

std::optional<double> Scheduler::SecondsToNextCall() const {
  std::optional<double> next;
  for (const Entry& e : entries_) {
    if (e.cancelled || !e.owner) continue;
    const double in = std::max(0.0, e.due - clock_.Time());
    if (!next || in < *next) next = in;
  }
  return next;
}

void Scheduler::Tick() {
  const double now = clock_.Time();
  // Drop what can never run: cancelled, or whose component is gone.
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled || !e.owner; });

  // Sorted as pairs: calls due at 1.0 with sequence 7 and 9 run in that order, after one due at
  // 0.5 with sequence 12.
  std::vector<std::pair<double, std::uint64_t>> due;  // (due time, sequence)
  for (const auto& e : entries_)
    if (e.due <= now + 1e-9) due.emplace_back(e.due, e.sequence);
  if (due.empty()) return;
  std::sort(due.begin(), due.end());

  for (const auto& entry : due) {
    const std::uint64_t seq = entry.second;
    // Look the entry up each time: a call may schedule or cancel others.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [seq](const Entry& e) { return e.sequence == seq; });
    if (it == entries_.end() || it->cancelled) continue;
    Component* owner = it->owner.Get();
    if (!owner || owner->IsDestroyPending()) {
      it->cancelled = true;
      continue;
    }
    // The call may schedule or cancel others and so invalidate `it`.
    std::function<void()> op = it->op;
    // Copied like the operation, as the log lines below need it after the call.
    const std::string name = it->name;
    if (it->interval < 0) {
      // Marked before the call, so IsInvoking no longer counts this entry while its operation
      // runs.
      it->cancelled = true;
    } else {
      // Counts from the due time, not from now, so lateness does not add up: due 10.0, interval
      // 0.5, run at 10.02, next due 10.5. It is set before the call, so a repeating call that
      // throws stays scheduled.
      it->due = it->interval > 0 ? it->due + it->interval : now + 1e-6;
      // Missed repeats are dropped: due 10.0 with interval 0.1, run at 10.35, would give 10.1, so
      // it becomes just after 10.35.
      if (it->due <= now + 1e-9) it->due = now + 1e-6;  // at most once a frame
    }
    try {
      op();
    } catch (const std::exception& ex) {
      log_.Error("Exception in timed call " + name + ": " + ex.what());
    } catch (...) {
      log_.Error("Exception in timed call " + name);
    }
  }
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace engine
