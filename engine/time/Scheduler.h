// Scheduler: operations called by name after a delay or repeatedly, on behalf
// of a component. Cancel one name or all of a component; nothing ever runs
// for a component that is destroyed or being destroyed. Calls run in the
// timed-calls step of the frame, earliest due first, then in the order they
// were asked for; a call scheduled while calls run waits for the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Handle.h"

namespace engine {

class Clock;
class Component;
class Log;

class Scheduler {
 public:
  Scheduler(Clock& clock, Log& log) : clock_(clock), log_(log) {}

  // Calls `op` once, `delay` seconds of game time from now.
  void Invoke(Component& owner, std::string name, double delay, std::function<void()> op);
  // Calls the operation of that name registered in the owner's type.
  void Invoke(Component& owner, std::string name, double delay);
  // Calls `op` after `delay`, then every `interval` seconds (every frame when
  // the interval is not positive).
  void InvokeRepeating(Component& owner, std::string name, double delay, double interval,
                       std::function<void()> op);
  void InvokeRepeating(Component& owner, std::string name, double delay, double interval);

  void Cancel(const Component& owner, std::string_view name);
  void CancelAll(const Component& owner);
  bool IsInvoking(const Component& owner, std::string_view name) const;
  bool IsInvoking(const Component& owner) const;

  // Runs what is due; the frame loop calls it once per frame.
  void Tick();
  std::size_t PendingCount() const { return entries_.size(); }
  // Game seconds until the next call is due (0 when one is due now); none
  // when nothing is scheduled.
  std::optional<double> SecondsToNextCall() const;

 private:
  struct Entry {
    Handle<Component> owner;
    const Component* ownerKey = nullptr;
    std::string name;
    double due = 0;
    double interval = -1;  // negative: once
    std::function<void()> op;
    std::uint64_t sequence = 0;
    bool cancelled = false;
  };

  void Add(Component& owner, std::string name, double delay, double interval,
           std::function<void()> op);
  std::function<void()> OperationByName(Component& owner, const std::string& name);

  Clock& clock_;
  Log& log_;
  std::vector<Entry> entries_;
  std::uint64_t nextSequence_ = 0;
};

}  // namespace engine
