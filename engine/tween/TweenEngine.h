// TweenEngine: moves, scales and turns scene objects (or drives a plain value)
// towards a target over time along an easing curve. Depends on object and time.
// Runs once per frame after routines; a tween created during a frame is first
// advanced by the next frame. Rotations interpolate Euler degrees as numbers
// (no shortest path); several tweens on one property all write, the last wins.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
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

  // Each returns an id for Stop(TweenId). The start value is read when the
  // tween begins, after its delay, so chained tweens start where the last ended.
  TweenId MoveTo(SceneObject& target, Axes to, TweenOptions options = {});
  TweenId ScaleTo(SceneObject& target, Axes to, TweenOptions options = {});          // local scale
  TweenId RotateTo(SceneObject& target, Axes toDegrees, TweenOptions options = {});  // local
  // Changes nothing on the object, which only bounds the tween's life; the
  // value reaches the caller through onUpdate.
  TweenId ValueTo(SceneObject& target, float from, float to, TweenOptions options = {});

  // Stopping leaves objects where they are and never calls onComplete. Safe
  // to call from a tween's own callbacks.
  void Stop(const SceneObject& target);
  void Stop(const SceneObject& target, std::string_view name);
  void StopByName(std::string_view name);
  void Stop(TweenId id);

  // Counts tweens that will still run: not stopped, target and caller alive.
  bool IsTweening(const SceneObject& target) const;
  std::size_t ActiveCount() const;

  // Advances every running tween by the clock's time step, then takes in the
  // tweens created before or during this call; the frame loop calls it once
  // per frame.
  void Tick();

 private:
  enum class Kind { Move, Scale, Rotate, Value };

  struct Tween {
    TweenId id = 0;
    Kind kind = Kind::Value;
    Handle<SceneObject> target;
    TweenOptions options;
    Axes to;          // ValueTo keeps its end value in x
    Vector3 start{};  // read when the tween begins; ValueTo's start is in x
    double elapsed = 0;
    bool started = false;
    bool dead = false;  // stopped, finished or dropped; removed at the end of Tick
  };

  TweenId Add(Kind kind, SceneObject& target, Axes to, TweenOptions options, Vector3 start = {});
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
