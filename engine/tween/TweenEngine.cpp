/*
 * Moves, scales and rotates objects, or feeds changing numbers to a callback, over game time. New
 * tweens go to incoming_ and join running_ at the end of a Tick, so they first advance in the Tick
 * after that. Each step runs from Advance through easing to Apply, which reads the target, mixes
 * in the axes the tween owns and writes the result back. Stopping sets a dead flag; the tween is
 * erased at once outside a Tick, or at its end.
 */
#include "engine/tween/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/time/Clock.h"

namespace engine {

namespace {

// Frame steps are floats: sixty steps of 1/60 s may sum to a hair under one
// second, and a one-second tween should still end on the sixtieth frame.
constexpr double kTimeTolerance = 1e-6;

// An axis without a goal keeps its current value. With start 2, goal 10 and eased 0.25 the result
// is 4; an eased value of 1.1 overshoots to 10.8. At the end the goal itself is returned, free of
// rounding.
float Mix(const std::optional<float>& to, float start, float current, float eased, bool atEnd) {
  if (!to) return current;
  return atEnd ? *to : start + (*to - start) * eased;
}

}  // namespace

// ---------------------------------------------------------------------------
// Starting tweens

TweenId TweenEngine::Add(Kind kind, Component& owner, SceneObject& target, Axes to,
                         TweenOptions options, Vector3 start) {
  Tween tween;
  tween.id = nextId_++;
  tween.kind = kind;
  tween.owner = Handle<Component>(owner);
  tween.target = Handle<SceneObject>(target);
  tween.options = std::move(options);
  tween.to = to;
  tween.start = start;
  // Not added to running_, because a callback may start a tween while Tick loops over that list.
  incoming_.push_back(std::move(tween));
  return incoming_.back().id;
}

// No start is taken here: Advance reads it once the delay is over, so the tween sets out from
// wherever the target is by then.
TweenId TweenEngine::MoveTo(Component& owner, SceneObject& target, Axes to, TweenOptions options) {
  return Add(Kind::Move, owner, target, to, std::move(options));
}

TweenId TweenEngine::MoveAnchoredTo(Component& owner, SceneObject& target, Axes to,
                                    TweenOptions options) {
  // Refused with id 0 and nothing added, since there would be no anchored position to read or
  // write.
  if (!target.GetRectTransform()) {
    log_.Error("Tween of the anchored position of " + target.Path() +
               ": the object has no RectTransform");
    return 0;
  }
  to.z.reset();  // an anchored position has no depth
  return Add(Kind::Anchored, owner, target, to, std::move(options));
}

TweenId TweenEngine::ScaleTo(Component& owner, SceneObject& target, Axes to, TweenOptions options) {
  return Add(Kind::Scale, owner, target, to, std::move(options));
}

// Angles are mixed axis by axis as plain numbers, with no search for the shorter way: from 350 to
// 10, the halfway point is 180.
TweenId TweenEngine::RotateTo(Component& owner, SceneObject& target, Axes toDegrees,
                              TweenOptions options) {
  return Add(Kind::Rotate, owner, target, toDegrees, std::move(options));
}

TweenId TweenEngine::ValueTo(Component& owner, SceneObject& target, float from, float to,
                             TweenOptions options) {
  // The number travels in the x axis. The target is not written to, but it still ties the tween to
  // its lifetime and to Stop.
  return Add(Kind::Value, owner, target, Axes{to, {}, {}}, std::move(options), Vector3{from, 0, 0});
}

// The result is completed with true when the tween runs to its end. Advance never finishes a
// ping-pong, so waiting on one does not get that result. An id with no live tween, such as one
// already finished, gives a default Awaited.
Awaited<bool> TweenEngine::WhenDone(TweenId id) {
  for (auto* list : {&running_, &incoming_})
    for (auto& t : *list)
      if (t.id == id && IsLive(t)) {
        Completer<bool> waiter;
        t.waiters.push_back(waiter);
        return waiter.GetAwaited();
      }
  return {};
}

// ---------------------------------------------------------------------------
// Stopping and queries

void TweenEngine::Stop(const SceneObject& target) {
  for (auto* list : {&running_, &incoming_})
    for (auto& t : *list)
      if (t.target.Get() == &target) t.dead = true;
  // Tick holds references into running_, so during a Tick the flag has to do and Tick erases
  // later. Flagged tweens in incoming_ are skipped when Tick moves that list over.
  if (!ticking_) std::erase_if(running_, [](const Tween& t) { return t.dead; });
}

void TweenEngine::Stop(const SceneObject& target, std::string_view name) {
  // Unnamed tweens have an empty name, so without this an empty argument would stop all of them on
  // the target.
  if (name.empty()) return;
  for (auto* list : {&running_, &incoming_})
    for (auto& t : *list)
      if (t.target.Get() == &target && t.options.name == name) t.dead = true;
  if (!ticking_) std::erase_if(running_, [](const Tween& t) { return t.dead; });
}

void TweenEngine::StopByName(std::string_view name) {
  if (name.empty()) return;
  for (auto* list : {&running_, &incoming_})
    for (auto& t : *list)
      if (t.options.name == name) t.dead = true;
  if (!ticking_) std::erase_if(running_, [](const Tween& t) { return t.dead; });
}

void TweenEngine::Stop(TweenId id) {
  for (auto* list : {&running_, &incoming_})
    for (auto& t : *list)
      if (t.id == id) t.dead = true;
  if (!ticking_) std::erase_if(running_, [](const Tween& t) { return t.dead; });
}

// Both the target and the owner must exist and not be on their way out. A tween still in its delay
// counts as live.
bool TweenEngine::IsLive(const Tween& tween) const {
  if (tween.dead) return false;
  const SceneObject* target = tween.target.Get();
  if (!target || target->IsDestroyPending()) return false;
  const Component* owner = tween.owner.Get();
  return owner && !owner->IsDestroyPending();
}

bool TweenEngine::IsTweening(const SceneObject& target) const {
  for (const auto* list : {&running_, &incoming_})
    for (const auto& t : *list)
      if (t.target.Get() == &target && IsLive(t)) return true;
  return false;
}

std::size_t TweenEngine::ActiveCount() const {
  std::size_t count = 0;
  for (const auto* list : {&running_, &incoming_})
    for (const auto& t : *list)
      if (IsLive(t)) ++count;
  return count;
}

// One live tween that does not loop decides the answer at once; Looping is returned when each live
// tween loops, and Still when none is live.
Motion TweenEngine::CurrentMotion() const {
  Motion motion = Motion::Still;
  for (const auto* list : {&running_, &incoming_})
    for (const auto& t : *list) {
      if (!IsLive(t)) continue;
      if (t.options.loop == LoopType::None) return Motion::Moving;
      motion = Motion::Looping;
    }
  return motion;
}

// ---------------------------------------------------------------------------
// Advancing

void TweenEngine::Tick() {
  // A nested run would erase from running_ and append to it while the outer loop is still walking
  // it.
  if (ticking_) {
    log_.Warning("TweenEngine::Tick called from a tween callback; ignored");
    return;
  }
  ticking_ = true;
  const double dt = clock_.DeltaTime();
  // Callbacks only flag tweens and add to incoming_, so running_ stays put
  // (and `tween` valid) for the whole loop.
  for (auto& tween : running_) {
    if (!IsLive(tween)) {
      // Tweens whose target or owner has gone get the same flag as stopped ones, so the single
      // erase below removes both.
      tween.dead = true;
      continue;
    }
    Advance(tween, dt);
  }
  std::erase_if(running_, [](const Tween& t) { return t.dead; });
  for (auto& tween : incoming_)
    if (!tween.dead) running_.push_back(std::move(tween));
  incoming_.clear();
  // Reached even when a callback throws, because CallBack catches the exception; otherwise later
  // Ticks would be ignored.
  ticking_ = false;
}

// Expects a live tween, as Tick has checked: the target is dereferenced here and in Apply without
// a null test.
void TweenEngine::Advance(Tween& tween, double dt) {
  const TweenOptions& o = tween.options;
  tween.elapsed += dt;
  const double delay = std::max(0.0f, o.delay);
  if (tween.elapsed + kTimeTolerance < delay) return;
  if (!tween.started) {
    tween.started = true;
    if (tween.kind != Kind::Value) tween.start = Read(tween, *tween.target.Get());
  }

  // Time past the delay counts at once: delay 0.5 and elapsed 0.52 give 0.02. The tolerance above
  // can let elapsed be a hair under the delay, hence the lower bound of 0.
  const double run = std::max(0.0, tween.elapsed - delay);
  const double time = o.time;
  const bool pingPong = o.loop == LoopType::PingPong;
  bool finished = false;
  double progress = 1;
  if (time <= 0) {
    finished = !pingPong;  // a ping-pong of no length just holds the end
  } else if (!pingPong) {
    finished = run + kTimeTolerance >= time;
    progress = finished ? 1 : run / time;
  } else {
    // Even legs run towards the end, odd legs retrace the same path back.
    const double leg = std::floor((run + kTimeTolerance) / time);
    const double within = std::clamp((run - leg * time) / time, 0.0, 1.0);
    progress = std::fmod(leg, 2.0) == 0 ? within : 1 - within;
  }

  // True for a finished tween and also at the far turn of a ping-pong, so both hit the goal
  // exactly.
  const bool atEnd = progress >= 1;
  const float eased = atEnd ? 1.0f : EaseValue(o.ease, static_cast<float>(progress));
  // Written before onUpdate, so the callback sees the target already in its new place.
  Apply(tween, eased, atEnd);
  if (o.onUpdate) {
    // A value tween reports the number itself, such as 4 for 2 to 10 at eased 0.25; the other
    // kinds report the eased fraction, which back curves take outside 0 to 1.
    const float reported =
        tween.kind == Kind::Value ? Mix(tween.to.x, tween.start.x, 0, eased, atEnd) : eased;
    // If onUpdate throws, stops this tween or destroys its target, the step ends here: no waiter
    // is completed and onComplete is not called, even on the last step.
    if (!CallBack(tween, "onUpdate", [&] { o.onUpdate(reported); })) return;
  }
  if (!finished) return;
  // Set before onComplete, so queries made from it no longer count this tween.
  tween.dead = true;
  // Awaiting routines resume in a later routines step, so settle them first.
  for (const auto& waiter : tween.waiters) waiter.Complete(true);
  if (o.onComplete) CallBack(tween, "onComplete", [&] { o.onComplete(); });
}

// Must use the same space as Write for each kind, because Apply writes back what it read for the
// axes the tween does not own.
Vector3 TweenEngine::Read(const Tween& tween, const SceneObject& target) const {
  const Transform& t = target.GetTransform();
  switch (tween.kind) {
    case Kind::Move: return tween.options.local ? t.LocalPosition() : t.Position();
    case Kind::Anchored: {
      const RectTransform* rect = target.GetRectTransform();
      const Vector2 a = rect ? rect->AnchoredPosition() : Vector2{};
      return {a.x, a.y, 0};
    }
    case Kind::Scale: return t.LocalScale();
    case Kind::Rotate: return t.LocalEulerAngles();
    case Kind::Value: break;
  }
  return tween.start;
}

void TweenEngine::Write(const Tween& tween, SceneObject& target, Vector3 value) const {
  Transform& t = target.GetTransform();
  switch (tween.kind) {
    case Kind::Move:
      if (tween.options.local)
        t.SetLocalPosition(value);
      else
        t.SetPosition(value);
      break;
    case Kind::Anchored:
      // Checked again on each write; without a RectTransform the step changes nothing.
      if (RectTransform* rect = target.GetRectTransform())
        rect->SetAnchoredPosition({value.x, value.y});
      break;
    case Kind::Scale: t.SetLocalScale(value); break;
    case Kind::Rotate: t.SetLocalEulerAngles(value); break;
    case Kind::Value: break;
  }
}

void TweenEngine::Apply(const Tween& tween, float eased, bool atEnd) {
  if (tween.kind == Kind::Value) return;
  SceneObject& target = *tween.target.Get();
  // Re-read every frame so axes this tween does not own keep what others set.
  const Vector3 current = Read(tween, target);
  const Vector3 value{Mix(tween.to.x, tween.start.x, current.x, eased, atEnd),
                      Mix(tween.to.y, tween.start.y, current.y, eased, atEnd),
                      Mix(tween.to.z, tween.start.z, current.z, eased, atEnd)};
  Write(tween, target, value);
}

// Runs caller code and returns true if the tween may go on, which is false after an exception and
// also when the callback itself stopped the tween or destroyed its target or owner.
template <class F>
bool TweenEngine::CallBack(Tween& tween, const char* what, F&& call) {
  auto fail = [&](const std::string& reason) {
    // Fetched anew, as the callback may have destroyed the target before it threw.
    const SceneObject* target = tween.target.Get();
    const std::string where = target ? target->Path() : std::string("a destroyed object");
    const std::string label = tween.options.name.empty() ? "" : " '" + tween.options.name + "'";
    log_.Error("Exception in tween" + label + " " + what + " on " + where + ": " + reason);
    // Ends the tween, so a failing onUpdate is logged once and not on every frame.
    tween.dead = true;
  };
  try {
    call();
  } catch (const std::exception& ex) {
    fail(ex.what());
    return false;
  } catch (...) {
    fail("unknown exception");
    return false;
  }
  return IsLive(tween);
}

}  // namespace engine
