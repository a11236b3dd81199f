// Routines: C++20 coroutines run on a component by the RoutineRunner. Inside
// a routine:
//   co_await WaitSeconds{0.5};          // game time
//   co_await WaitRealSeconds{0.5};      // real time
//   co_await WaitFrames{2};             // resumes two frames later
//   co_await WaitUntil{[&] { return ready; }};
//   co_await otherHandle;               // a routine started elsewhere
//   auto v = co_await LoadSomething();  // runs a child routine to its end;
//                                       // a ValueRoutine<T> gives its last value
//   bool ended = co_await tweens.WhenDone(id);  // an Awaited<T>: a tween, a
//                                       // sound, a load; see Awaited below
// A ValueRoutine<T> produces values with `co_yield v`; the runner keeps the
// last one. This is the only engine header that includes <coroutine>.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class RoutineRunner;

struct WaitSeconds {
  double seconds = 0;
};
struct WaitRealSeconds {
  double seconds = 0;
};
struct WaitFrames {
  int frames = 1;
};
// A condition that only borrows what it reads: captures by reference or
// pointer. GCC 12 destroys a lambda written inside a co_await expression
// twice, so a condition that owns its captures (a shared_ptr, a string) would
// free them twice; such a condition does not compile. Keep what it reads in
// the routine's locals, or await an Awaited<T> instead of polling.
template <class F>
concept BorrowingCondition = std::is_trivially_copyable_v<F> &&
    std::is_trivially_destructible_v<F> && std::is_invocable_r_v<bool, F&>;

class WaitUntil {
 public:
  template <BorrowingCondition F>
  explicit WaitUntil(F condition) : condition_(condition) {}
  const std::function<bool()>& Condition() const { return condition_; }

 private:
  std::function<bool()> condition_;
};

namespace detail {

// What an Awaited<T> and its Completer<T> share; main thread only.
struct SignalState {
  virtual ~SignalState() = default;
  bool done = false;
};

template <class T>
struct ValueSignalState : SignalState {
  T value{};
};

// Settles the signal with the empty value when the last Completer goes
// without completing, so an awaiting routine never waits for nothing.
template <class T>
struct CompleterCore {
  explicit CompleterCore(std::shared_ptr<ValueSignalState<T>> s) : state(std::move(s)) {}
  CompleterCore(const CompleterCore&) = delete;
  CompleterCore& operator=(const CompleterCore&) = delete;
  ~CompleterCore() { state->done = true; }
  std::shared_ptr<ValueSignalState<T>> state;
};

}  // namespace detail

template <class T>
class Completer;

// A result a routine can await: `T v = co_await awaited;`. It resumes in the
// routines step once the result is in, with the value completed, or with T{}
// when every Completer went without completing (the awaited thing was
// destroyed or stopped). The routine's owner going first is safe too: the
// completion then lands in a state nobody reads. Made by a Completer.
// Start the awaited thing on a line of its own and await the result there:
//   const TweenId flip = MoveTo(card, {.y = 0.0f}, {.time = 0.3f});
//   const bool ended = co_await TweenDone(flip);
// GCC 12 destroys a braced temporary (`{.time = 0.3f}`, a lambda) written
// inside a co_await expression twice, as it does for WaitUntil above.
template <class T>
class Awaited {
 public:
  using ValueType = T;
  Awaited() = default;  // settled at once, with T{}

  bool Done() const { return !state_ || state_->done; }
  T Value() const { return state_ ? state_->value : T{}; }
  std::shared_ptr<detail::SignalState> Signal() const { return state_; }

 private:
  friend class Completer<T>;
  explicit Awaited(std::shared_ptr<detail::ValueSignalState<T>> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::ValueSignalState<T>> state_;
};

// The producer's side of an Awaited<T>: copyable (it rides in a std::function),
// completed once; later completions change nothing.
template <class T>
class Completer {
 public:
  Completer()
      : core_(std::make_shared<detail::CompleterCore<T>>(
            std::make_shared<detail::ValueSignalState<T>>())) {}

  Awaited<T> GetAwaited() const { return Awaited<T>(core_->state); }
  void Complete(T value) const {
    if (core_->state->done) return;
    core_->state->value = std::move(value);
    core_->state->done = true;
  }
  bool Done() const { return core_->state->done; }

 private:
  std::shared_ptr<detail::CompleterCore<T>> core_;
};

namespace detail {

struct RoutineState {
  virtual ~RoutineState() = default;
  bool done = false;
  bool stopped = false;
};

template <class T>
struct ValueRoutineState : RoutineState {
  std::optional<T> last;
};

struct WaitCondition {
  enum class Kind { None, GameTime, RealTime, Frame, Predicate, Routine, Signal };
  Kind kind = Kind::None;
  double until = 0;
  std::int64_t frame = 0;
  std::function<bool()> predicate;
  std::shared_ptr<RoutineState> other;
  std::shared_ptr<SignalState> signal;
};

class PromiseBase;

// The runner's side, defined with the runner.
double GameTimeOf(const RoutineRunner& runner);
double RealTimeOf(const RoutineRunner& runner);
std::int64_t FrameOf(const RoutineRunner& runner);
std::shared_ptr<RoutineState> StartChild(RoutineRunner& runner, Component& owner,
                                         std::coroutine_handle<> frame, PromiseBase& promise);

class PromiseBase {
 public:
  PromiseBase() : state(std::make_shared<RoutineState>()) {}

  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void unhandled_exception() { exception = std::current_exception(); }

  struct Suspend {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  Suspend await_transform(const WaitSeconds& w) {
    wait = {WaitCondition::Kind::GameTime, GameTimeOf(*runner) + w.seconds, 0, {}, {}, {}};
    return {};
  }
  Suspend await_transform(const WaitRealSeconds& w) {
    wait = {WaitCondition::Kind::RealTime, RealTimeOf(*runner) + w.seconds, 0, {}, {}, {}};
    return {};
  }
  Suspend await_transform(const WaitFrames& w) {
    wait = {WaitCondition::Kind::Frame,
            0,
            FrameOf(*runner) + (w.frames < 1 ? 1 : w.frames),
            {},
            {},
            {}};
    return {};
  }
  Suspend await_transform(const WaitUntil& w) {
    wait = {WaitCondition::Kind::Predicate, 0, 0, w.Condition(), {}, {}};
    return {};
  }

  template <class T>
  struct SignalJoin {
    PromiseBase& self;
    Awaited<T> awaited;
    bool await_ready() const noexcept { return awaited.Done(); }
    void await_suspend(std::coroutine_handle<>) {
      self.wait = {WaitCondition::Kind::Signal, 0, 0, {}, {}, awaited.Signal()};
    }
    T await_resume() const { return awaited.Value(); }
  };
  template <class T>
  SignalJoin<T> await_transform(const Awaited<T>& awaited) {
    return {*this, awaited};
  }

  template <class T>
  struct Join {
    PromiseBase& self;
    std::shared_ptr<RoutineState> other;
    // A handle that was never started counts as ended.
    bool await_ready() const noexcept { return !other || other->done; }
    void await_suspend(std::coroutine_handle<>) {
      self.wait = {WaitCondition::Kind::Routine, 0, 0, {}, other, {}};
    }
    auto await_resume() const {
      if constexpr (std::is_void_v<T>)
        return;
      else
        return other ? static_cast<ValueRoutineState<T>&>(*other).last : std::optional<T>{};
    }
  };

  // Awaiting a handle waits for that routine; awaiting a routine object starts
  // it as a child on the same component and waits for it.
  template <class R>
  requires requires(R r) { r.State(); }
  Join<typename R::ValueType> await_transform(const R& handle) { return {*this, handle.State()}; }
  template <class R>
  requires requires(R r) { r.Release(); }
  Join<typename R::ValueType> await_transform(R&& routine) {
    auto h = routine.Release();
    return {*this, StartChild(*runner, *owner, h, h.promise())};
  }

  RoutineRunner* runner = nullptr;
  Component* owner = nullptr;
  WaitCondition wait;
  std::exception_ptr exception;
  std::shared_ptr<RoutineState> state;
};

// Owns a coroutine frame until the runner takes it.
template <class Promise>
class RoutineFrame {
 public:
  explicit RoutineFrame(std::coroutine_handle<Promise> h) : handle_(h) {}
  RoutineFrame(RoutineFrame&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  RoutineFrame& operator=(RoutineFrame&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~RoutineFrame() {
    if (handle_) handle_.destroy();
  }
  std::coroutine_handle<Promise> Release() { return std::exchange(handle_, {}); }

 private:
  std::coroutine_handle<Promise> handle_;
};

}  // namespace detail

struct RoutinePromise;

// A routine that produces nothing.
class Routine : public detail::RoutineFrame<RoutinePromise> {
 public:
  using ValueType = void;
  using promise_type = RoutinePromise;
  using RoutineFrame::RoutineFrame;
};

struct RoutinePromise : detail::PromiseBase {
  Routine get_return_object() {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
  }
  void return_void() {}
};

// A routine that produces values with co_yield; its last value is kept.
template <class T>
class ValueRoutine {
 public:
  using ValueType = T;
  struct promise_type : detail::PromiseBase {
    promise_type() { state = std::make_shared<detail::ValueRoutineState<T>>(); }
    ValueRoutine get_return_object() {
      return ValueRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never yield_value(T value) {
      static_cast<detail::ValueRoutineState<T>&>(*state).last = std::move(value);
      return {};
    }
    void return_void() {}
  };

  explicit ValueRoutine(std::coroutine_handle<promise_type> h) : frame_(h) {}
  std::coroutine_handle<promise_type> Release() { return frame_.Release(); }

 private:
  detail::RoutineFrame<promise_type> frame_;
};

// Observes a started routine: whether it is done, and stops it.
class RoutineHandle {
 public:
  using ValueType = void;
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}

  bool Done() const { return !state_ || state_->done; }
  // Stops the routine; it never resumes again.
  void Stop() {
    if (state_) state_->stopped = true;
  }
  const std::shared_ptr<detail::RoutineState>& State() const { return state_; }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

template <class T>
class ValueRoutineHandle {
 public:
  using ValueType = T;
  ValueRoutineHandle() = default;
  explicit ValueRoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}

  bool Done() const { return !state_ || state_->done; }
  void Stop() {
    if (state_) state_->stopped = true;
  }
  // The last value the routine produced; none when it produced nothing.
  const std::optional<T>& LastValue() const {
    static const std::optional<T> kNone;
    return state_ ? static_cast<detail::ValueRoutineState<T>&>(*state_).last : kNone;
  }
  const std::shared_ptr<detail::RoutineState>& State() const { return state_; }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

}  // namespace engine
