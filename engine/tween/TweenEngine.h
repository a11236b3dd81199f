// TweenEngine: moves, scales and turns scene objects (or drives a plain value)
// towards a target over time along an easing curve. Depends on object and time.
// Runs once per frame after routines; a tween created during a frame is first
// advanced by the next frame. Rotations interpolate Euler degrees as numbers
// (no shortest path); several tweens on one property all write, the last wins.
// Every tween has an owner, the component it calls back: when the owner or
// the target is destroyed (or being destroyed) the tween is dropped silently.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/base/Motion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/time/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

namespace engine {

class Clock;
class Log;

class TweenEngine {
 public:
  TweenEngine(Clock& clock, Log& log) : clock_(clock), log_(log) {}
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Each returns an id for Stop(TweenId) and WhenDone. The start value is read
  // when the tween begins, after its delay, so chained tweens start where the
  // last ended. Scripts use Behaviour's forms, which pass themselves as owner.
  TweenId MoveTo(Component& owner, SceneObject& target, Axes to, TweenOptions options = {});
  // A RectTransform's anchored position (x and y); 0 and an error in the log
  // when the target has no RectTransform.
  TweenId MoveAnchoredTo(Component& owner, SceneObject& target, Axes to, TweenOptions options = {});
  TweenId ScaleTo(Component& owner, SceneObject& target, Axes to,
                  TweenOptions options = {});  // local scale
  TweenId RotateTo(Component& owner, SceneObject& target, Axes toDegrees,
                   TweenOptions options = {});  // local
  // Changes nothing on the object, which only bounds the tween's life; the
  // value reaches the caller through onUpdate.
  TweenId ValueTo(Component& owner, SceneObject& target, float from, float to,
                  TweenOptions options = {});

  // For a routine: `bool ended = co_await tweens.WhenDone(id);` gives true
  // once the tween ran to its end (after onComplete), false when it was
  // stopped or dropped, at once for an id that is not running.
  Awaited<bool> WhenDone(TweenId id);

  // Stopping leaves objects where they are and never calls onComplete. Safe
  // to call from a tween's own callbacks.
  void Stop(const SceneObject& target);
  void Stop(const SceneObject& target, std::string_view name);
  void StopByName(std::string_view name);
  void Stop(TweenId id);

  // Counts tweens that will still run: not stopped, target and owner alive.
  bool IsTweening(const SceneObject& target) const;
  std::size_t ActiveCount() const;
  // Moving while a tween that ends runs (or waits for its delay), Looping
  // while only ping-pong loops do.
  Motion CurrentMotion() const;

  // Advances every running tween by the clock's time step, then takes in the
  // tweens created before or during this call; the frame loop calls it once
  // per frame.
  void Tick();

 private:
  enum class Kind { Move, Anchored, Scale, Rotate, Value };

  struct Tween {
    TweenId id = 0;
    Kind kind = Kind::Value;
    Handle<Component> owner;
    Handle<SceneObject> target;
    TweenOptions options;
    Axes to;          // ValueTo keeps its end value in x
    Vector3 start{};  // read when the tween begins; ValueTo's start is in x
    double elapsed = 0;
    bool started = false;
    bool dead = false;  // stopped, finished or dropped; removed at the end of Tick
    // Routines awaiting its end; dropped unfulfilled (false) when it is.
    std::vector<Completer<bool>> waiters;
  };

  TweenId Add(Kind kind, Component& owner, SceneObject& target, Axes to, TweenOptions options,
              Vector3 start = {});
  bool IsLive(const Tween& tween) const;
  void Advance(Tween& tween, double dt);
  Vector3 Read(const Tween& tween, const SceneObject& target) const;
  void Write(const Tween& tween, SceneObject& target, Vector3 value) const;
  // Sets the given axes to start + (end - start) * eased, or exactly to the end.
  void Apply(const Tween& tween, float eased, bool atEnd);
  // Runs a callback; an exception is logged and drops the tween. False when
  // the tween must not go on (it threw, or the callback stopped or killed it).
  template <class F>
  bool CallBack(Tween& tween, const char* what, F&& call);

  Clock& clock_;
  Log& log_;
  std::vector<Tween> running_;
  std::vector<Tween> incoming_;  // created since the last Tick began; join at its end
  TweenId nextId_ = 1;
  bool ticking_ = false;
};

}  // namespace engine
