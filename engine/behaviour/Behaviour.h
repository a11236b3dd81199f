// Behaviour: the base of scripts — a Component with short calls for the
// application's services, reached through the component's world: the clock,
// timed calls by name, routines, tweens, notifications, the log and random
// numbers. Only valid while the component is in a scene.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/events/NotificationCenter.h"
#include "engine/object/Component.h"
#include "engine/time/RoutineRunner.h"

namespace engine {

class Clock;
class Log;
class Random;
class Scheduler;
class TweenEngine;

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour&) = default;

  // Services. Throw std::logic_error outside a running application.
  const Clock& GetClock() const;
  Scheduler& GetScheduler() const;
  RoutineRunner& GetRoutines() const;
  TweenEngine& Tweens() const;
  NotificationCenter& Notifications() const;
  Log& GetLog() const;
  Random& GetRandom() const;

  float DeltaTime() const;

  // Timed calls, cancelled by name.
  void Invoke(std::string name, double delay, std::function<void()> op);
  void Invoke(std::string name, double delay);  // an operation registered by that name
  void InvokeRepeating(std::string name, double delay, double interval, std::function<void()> op);
  void InvokeRepeating(std::string name, double delay, double interval);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // Routines on this component.
  RoutineHandle StartRoutine(Routine routine);
  template <class T>
  ValueRoutineHandle<T> StartRoutine(ValueRoutine<T> routine) {
    return GetRoutines().Start(*this, std::move(routine));
  }
  void StopAllRoutines();

  // Notifications from and to this component.
  void Observe(std::string name, NotificationCenter::Handler handler);
  void PostNotification(std::string name, std::optional<NotificationData> data = {});
};

}  // namespace engine
