/*
 * Gives behaviours short calls for timers, routines, notifications, tweens and asset loading.
 * Nearly all of them fetch a service from the world the behaviour is in and forward to it, usually
 * passing the behaviour itself along with the arguments. No state is kept here, and a call made
 * outside a world throws.
 */
#include "engine/behaviour/Behaviour.h"

#include <stdexcept>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Button.h"

namespace engine {

namespace {
// Finds the service by its type in the component's current world. The lookup is repeated on each
// call and nothing is cached, so the result follows the component if its world changes. Without a
// world it throws std::logic_error instead of dereferencing null.
template <class T>
T& ServiceOf(const Component& c) {
  World* world = c.GetWorld();
  if (!world) throw std::logic_error("a behaviour outside any scene has no services");
  return world->Services().Get<T>();
}
}  // namespace

const Clock& Behaviour::GetClock() const { return ServiceOf<Clock>(*this); }
Scheduler& Behaviour::GetScheduler() const { return ServiceOf<Scheduler>(*this); }
RoutineRunner& Behaviour::GetRoutines() const { return ServiceOf<RoutineRunner>(*this); }
TweenEngine& Behaviour::Tweens() const { return ServiceOf<TweenEngine>(*this); }
NotificationCenter& Behaviour::Notifications() const {
  return ServiceOf<NotificationCenter>(*this);
}
Log& Behaviour::GetLog() const { return ServiceOf<Log>(*this); }
Random& Behaviour::GetRandom() const { return ServiceOf<Random>(*this); }
AssetLoader& Behaviour::GetAssets() const { return ServiceOf<AssetLoader>(*this); }

// Read from the clock at each call, so it too throws outside a world.
float Behaviour::DeltaTime() const { return GetClock().DeltaTime(); }

void Behaviour::Invoke(std::string name, double delay, std::function<void()> op) {
  GetScheduler().Invoke(*this, std::move(name), delay, std::move(op));
}

// Without a function, only the name reaches the scheduler along with this behaviour.
void Behaviour::Invoke(std::string name, double delay) {
  GetScheduler().Invoke(*this, std::move(name), delay);
}

void Behaviour::InvokeRepeating(std::string name, double delay, double interval,
                                std::function<void()> op) {
  GetScheduler().InvokeRepeating(*this, std::move(name), delay, interval, std::move(op));
}

void Behaviour::InvokeRepeating(std::string name, double delay, double interval) {
  GetScheduler().InvokeRepeating(*this, std::move(name), delay, interval);
}

// Cancels by name within this behaviour; the overload without a name hands the scheduler the
// behaviour alone.
void Behaviour::CancelInvoke(std::string_view name) { GetScheduler().Cancel(*this, name); }

void Behaviour::CancelInvoke() { GetScheduler().CancelAll(*this); }

bool Behaviour::IsInvoking(std::string_view name) const {
  return GetScheduler().IsInvoking(*this, name);
}

// The routine is moved into the runner together with this behaviour, which is also what
// StopAllRoutines passes to stop them.
RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return GetRoutines().Start(*this, std::move(routine));
}

void Behaviour::StopAllRoutines() { GetRoutines().StopAll(*this); }

void Behaviour::Observe(std::string name, NotificationCenter::Handler handler) {
  Notifications().AddObserver(*this, std::move(name), std::move(handler));
}

// Passes this behaviour as a pointer, while Observe passes it as a reference; the optional data is
// moved on even when it is empty.
void Behaviour::PostNotification(std::string name, std::optional<NotificationData> data) {
  Notifications().Post(this, std::move(name), std::move(data));
}

// The behaviour and the target are separate arguments here and in the tween calls below, so a
// behaviour can animate an object other than its own.
TweenId Behaviour::MoveTo(SceneObject& target, Axes to, TweenOptions options) {
  return Tweens().MoveTo(*this, target, to, std::move(options));
}

TweenId Behaviour::MoveAnchoredTo(SceneObject& target, Axes to, TweenOptions options) {
  return Tweens().MoveAnchoredTo(*this, target, to, std::move(options));
}

TweenId Behaviour::ScaleTo(SceneObject& target, Axes to, TweenOptions options) {
  return Tweens().ScaleTo(*this, target, to, std::move(options));
}

TweenId Behaviour::RotateTo(SceneObject& target, Axes toDegrees, TweenOptions options) {
  return Tweens().RotateTo(*this, target, toDegrees, std::move(options));
}

TweenId Behaviour::ValueTo(SceneObject& target, float from, float to, TweenOptions options) {
  return Tweens().ValueTo(*this, target, from, to, std::move(options));
}

// Needs only the id, so it can wait on a tween that another behaviour started.
Awaited<bool> Behaviour::TweenDone(TweenId id) { return Tweens().WhenDone(id); }

void Behaviour::OpenBundle(std::string path, AssetLoader::Action<Bundle> done) {
  GetAssets().OpenBundle(*this, std::move(path), std::move(done));
}

// The caller's bundle pointer is taken by value and moved on to the loader, so a caller that still
// needs the bundle should pass a copy.
void Behaviour::LoadText(std::shared_ptr<Bundle> bundle, std::string name,
                         AssetLoader::Action<TextAsset> done) {
  GetAssets().LoadText(*this, std::move(bundle), std::move(name), std::move(done));
}

void Behaviour::LoadSprite(std::shared_ptr<Bundle> bundle, std::string name,
                           AssetLoader::Action<Sprite> done) {
  GetAssets().LoadSprite(*this, std::move(bundle), std::move(name), std::move(done));
}

void Behaviour::LoadAudioClip(std::shared_ptr<Bundle> bundle, std::string name,
                              AssetLoader::Action<const AudioClip> done) {
  GetAssets().LoadAudioClip(*this, std::move(bundle), std::move(name), std::move(done));
}

// Goes straight to the button without looking up a service, so this call itself does not need a
// world.
void Behaviour::OnClick(Button& button, std::function<void()> action) {
  button.SetOnClick(*this, std::move(action));
}

}  // namespace engine
