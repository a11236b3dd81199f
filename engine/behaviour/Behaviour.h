// Behaviour: the base of scripts — a Component with short calls for the
// application's services, reached through the component's world: the clock,
// timed calls by name, routines, tweens, notifications, loads, button clicks,
// the log and random numbers. Only valid while the component is in a scene.
// Every short call that stores a callback makes this script its owner, so it
// is never called back once destroyed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/AssetLoader.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/Component.h"
#include "engine/time/RoutineRunner.h"
#include "engine/tween/TweenOptions.h"

namespace engine {

class Button;
class Clock;
class Log;
class Random;
class SceneObject;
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
  AssetLoader& GetAssets() const;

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

  // Tweens owned by this script: dropped, without calling back, when it goes.
  TweenId MoveTo(SceneObject& target, Axes to, TweenOptions options = {});
  TweenId MoveAnchoredTo(SceneObject& target, Axes to, TweenOptions options = {});
  TweenId ScaleTo(SceneObject& target, Axes to, TweenOptions options = {});
  TweenId RotateTo(SceneObject& target, Axes toDegrees, TweenOptions options = {});
  TweenId ValueTo(SceneObject& target, float from, float to, TweenOptions options = {});
  // In a routine: `bool ended = co_await TweenDone(MoveTo(...));`.
  Awaited<bool> TweenDone(TweenId id);

  // Loads whose actions are dropped when this script goes; routines await
  // GetAssets()'s forms without an action instead.
  void OpenBundle(std::string path, AssetLoader::Action<Bundle> done);
  void LoadText(std::shared_ptr<Bundle> bundle, std::string name,
                AssetLoader::Action<TextAsset> done);
  void LoadSprite(std::shared_ptr<Bundle> bundle, std::string name,
                  AssetLoader::Action<Sprite> done);
  void LoadAudioClip(std::shared_ptr<Bundle> bundle, std::string name,
                     AssetLoader::Action<const AudioClip> done);

  // The button's click runs `action` while this script lives.
  void OnClick(Button& button, std::function<void()> action);
};

}  // namespace engine
