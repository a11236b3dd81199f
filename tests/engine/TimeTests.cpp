// Time: the clock and its fixed steps, timed calls by name, and routines
// (coroutines) waiting on game time, real time, frames, conditions and other
// routines — and how all of them end with their component.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/time/Routine.h"
#include "tests/engine/TestSupport.h"

namespace engine::test {
namespace {

using Frames64 = std::vector<std::int64_t>;

// Counts the routine frames alive: a local of every routine that wants to
// show its frame was freed.
struct Probe {
  // Counts up once here and down once in the destructor. The deleted copy operations keep the two
  // in balance, because a copy would count down without having counted up. The counter is
  // borrowed, so it must outlive every frame that holds a Probe.
  explicit Probe(int* alive) : alive(alive) { ++*alive; }
  ~Probe() { --*alive; }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  int* alive;
};

// A component with operations that timed calls can name.
class Door : public Component {
  ENGINE_COMPONENT(Door)

  template <class R>
  static void RegisterFields(R& r) {
    // These strings are the names the scheduler finds an operation by, so Invoke(door, "Open",
    // 0.5) ends up in Open(). A name missing here, such as "Slam", counts as unknown even if a
    // method of that name existed.
    r.Operation("Open", &Door::Open).Operation("Knock", &Door::Knock);
  }

  // Stores the frame number instead of a plain count, so a test can check both how often the
  // operation ran and in exactly which frames.
  void Open() { openedAt.push_back(GetWorld()->Services().Get<Clock>().FrameCount()); }
  void Knock() { knockedAt.push_back(GetWorld()->Services().Get<Clock>().FrameCount()); }

  Frames64 openedAt;
  Frames64 knockedAt;
};

// ------------------------------------------------------------------ routines used below

Routine MarkAfterSeconds(const Clock* clock, double seconds, Frames64* marks) {
  // The clock and the marks are borrowed pointers that are used again after the wait. Both must
  // live until the routine has ended or been stopped, since the push happens frames after Start
  // returned.
  co_await WaitSeconds{seconds};
  marks->push_back(clock->FrameCount());
}

Routine MarkAfterFrames(const Clock* clock, int frames, Frames64* marks) {
  co_await WaitFrames{frames};
  marks->push_back(clock->FrameCount());
}

// The three entries show where the body is cut by its waits: "begin" is written inside Start, the
// other two in the first and second frame after it.
Routine Steps(std::vector<std::string>* out) {
  out->push_back("begin");
  co_await WaitFrames{1};
  out->push_back("second frame");
  co_await WaitFrames{1};
  out->push_back("end");
}

Routine Sleep(int frames) { co_await WaitFrames{frames}; }

// Nests `depth` routines, the innermost waiting `frames` frames.
Routine Nest(int depth, int frames) {
  // Only the innermost level waits. Nest(3, 3) stacks four routines and still takes 3 frames in
  // all, because the outer levels do nothing but await their child.
  if (depth == 0)
    co_await WaitFrames{frames};
  else
    co_await Nest(depth - 1, frames);
}

Routine AwaitNested(const Clock* clock, int depth, int frames, Frames64* marks) {
  co_await Nest(depth, frames);
  marks->push_back(clock->FrameCount());
}

Routine SleepRepeatedly(const Clock* clock, int times, int frames, Frames64* marks) {
  // Each child is started in the frame the previous one ended, so the waits add up without gaps: 4
  // times 2 frames end in frame 8.
  for (int i = 0; i < times; ++i) co_await Sleep(frames);
  marks->push_back(clock->FrameCount());
}

// Takes a pointer to the handle, not the handle itself, so that a test can start the waiter first
// and fill in the handle afterwards. The one-frame wait puts off reading it until then.
Routine AwaitHandle(const Clock* clock, const RoutineHandle* other, Frames64* marks) {
  co_await WaitFrames{1};
  co_await *other;
  marks->push_back(clock->FrameCount());
}

ValueRoutine<int> CountTo(int last) {
  // Waits between values but not after the last one, so the routine ends in the same frame it
  // yields `last`. CountTo(3) gives 1 in Start, 2 in the first frame, and 3 together with its end
  // in the second. CountTo(1) never waits at all.
  for (int i = 1; i <= last; ++i) {
    co_yield i;
    if (i < last) co_await WaitFrames{1};
  }
}

// The co_await alone makes this a coroutine. It ends without a co_yield, which is how a value
// routine comes to have no last value.
ValueRoutine<int> YieldNothing() { co_await WaitFrames{1}; }

Routine TakeCount(int last, std::optional<int>* out, bool* finished) {
  // Copies the result into the caller's variable only after the child has ended, and sets the flag
  // last, so a set flag means the value is there.
  auto value = co_await CountTo(last);
  *out = value;
  *finished = true;
}

Routine Forever(int* alive, int* resumes) {
  // The loop never ends, so this local is destroyed only when someone destroys the suspended frame
  // from outside. That makes the counter proof that stopping a routine frees its memory.
  Probe probe(alive);
  for (;;) {
    co_await WaitFrames{1};
    ++*resumes;
  }
}

// Counts one resume after each of its two waits. With 0.5 s at 60 fps these would fall in frames
// 30 and 60, so a test must run past 60 to show that neither happened.
Routine ResumeOnceAfter(double seconds, int* alive, int* resumes) {
  Probe probe(alive);
  co_await WaitSeconds{seconds};
  ++*resumes;
  co_await WaitSeconds{seconds};
  ++*resumes;
}

Routine WaitForFlag(const Clock* clock, const bool* flag, Frames64* marks) {
  co_await WaitUntil{[flag] { return *flag; }};
  marks->push_back(clock->FrameCount());
}

// What the routine owns stays in its locals; the conditions only borrow it.
Routine WaitForSharedFlag(std::shared_ptr<bool> flag, int* resumed) {
  // Capturing by reference is enough because `flag` is a by-value parameter. It was copied into
  // the routine's frame and stays there while the routine is suspended.
  co_await WaitUntil{[&flag] { return *flag; }};
  ++*resumed;
  // A second owner inside the frame. Both owners must be released when the routine ends, which the
  // test reads from the use count falling back to 1.
  const std::shared_ptr<bool> copy = flag;
  co_await WaitUntil{[&] { return *copy && *flag; }};
  ++*resumed;
}

// A condition that owns its captures would be freed twice when written inside
// the co_await (GCC 12), so it must not compile; borrowing ones do.
template <class F>
constexpr bool kCanWaitOn = requires(F f) {
  // Inside a requires-expression a failed construction yields false instead of a compile error, so
  // the assertions below can check that something does not compile.
  WaitUntil{f};
};
using OwnsPointer = decltype([flag = std::shared_ptr<bool>()] { return *flag; });
using OwnsText = decltype([name = std::string()] { return name.empty(); });
using BorrowsPointer = decltype([flag = static_cast<const bool*>(nullptr)] { return *flag; });
using BorrowsReference = decltype([](const bool& flag) { return [&flag] { return flag; }; }(true));
// The first three must be refused: a closure holding a shared_ptr, one holding a string, and a
// std::function, which may own anything. The last two only borrow, by pointer or by reference, and
// must stay accepted. A change to WaitUntil that breaks either side stops the build here.
static_assert(!kCanWaitOn<OwnsPointer>);
static_assert(!kCanWaitOn<OwnsText>);
static_assert(!std::is_constructible_v<WaitUntil, std::function<bool()>>);
static_assert(kCanWaitOn<BorrowsPointer>);
static_assert(kCanWaitOn<BorrowsReference>);

// Four borrowed pointers are too big for the function's own small buffer.
Routine WaitForAllFlags(const bool* a, const bool* b, const bool* c, const bool* d, int* resumed) {
  co_await WaitUntil{[a, b, c, d] { return *a && *b && *c && *d; }};
  ++*resumed;
}

Routine WaitRealTime(double seconds, bool* done) {
  co_await WaitRealSeconds{seconds};
  *done = true;
}

Routine ThrowAtOnce() {
  throw std::runtime_error("no words in this level");
  // Never reached, but needed: this keyword is what makes the function a coroutine. Without it the
  // exception would leave the plain call, before routines.Start had received a routine to run.
  co_return;
}

Routine ThrowAfterFrames(int frames, int* alive) {
  Probe probe(alive);
  co_await WaitFrames{frames};
  throw std::runtime_error("the picture is missing");
}

Routine ThrowInCondition(int* alive) {
  Probe probe(alive);
  // The return type is spelled out because a body that only throws would be deduced as void, and
  // the condition has to give a bool.
  co_await WaitUntil{[]() -> bool { throw std::runtime_error("condition failed"); }};
}

// Calls StopAll while its own body is running. The body then carries on to its next wait, so
// `resumes` reaches 1, and the second increment must never happen.
Routine StopSelfThenWait(RoutineRunner* runner, const Component* owner, int* alive, int* resumes) {
  Probe probe(alive);
  co_await WaitFrames{1};
  ++*resumes;
  runner->StopAll(*owner);
  co_await WaitFrames{1};
  ++*resumes;
}

// ------------------------------------------------------------------ clock

using ClockTest = EngineTest;

struct RateCase {
  int fps;
  int seconds;
  friend void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.seconds << " s at " << c.fps << " fps";
  }
};

class FixedStepTest : public EngineTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(FixedStepTest, FiftyFixedStepsPerSecondOfGameTime) {
  const auto [fps, seconds] = GetParam();
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  // Keeps the fixed steps out of the journal, which this test does not read. The counters used
  // below go on counting.
  r.recordFixedUpdate = false;
  int mostInOneFrame = 0;
  for (int i = 0; i < fps * seconds; ++i) {
    // The difference over one frame gives the steps that frame ran, so an uneven spread shows up
    // even when the total is right.
    const int before = r.fixedUpdates;
    Frame(1.0 / fps);
    mostInOneFrame = std::max(mostInOneFrame, r.fixedUpdates - before);
  }
  EXPECT_EQ(r.updates, fps * seconds);
  EXPECT_EQ(r.fixedUpdates, 50 * seconds);
  // A frame may run at most the fixed steps that fit into it, rounded up: 50/25 gives 2, 50/30
  // gives 2, and 50/60 and 50/144 give 1.
  EXPECT_EQ(mostInOneFrame, static_cast<int>(std::ceil(50.0 / fps)));
  EXPECT_NEAR(clock.Time(), seconds, 1e-9);
  EXPECT_NEAR(clock.FixedTime(), seconds, 1e-9);
  EXPECT_EQ(clock.FrameCount(), fps * seconds);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, FixedStepTest,
                         ::testing::Values(RateCase{25, 2}, RateCase{30, 1}, RateCase{50, 1},
                                           RateCase{60, 1}, RateCase{60, 10}, RateCase{120, 1},
                                           RateCase{144, 1}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                           // Both numbers go into the name because 60 fps appears twice, and test
                           // names within a suite must differ: 60fpsFor1s and 60fpsFor10s.
                           return std::to_string(info.param.fps) + "fpsFor" +
                                  std::to_string(info.param.seconds) + "s";
                         });

TEST_F(ClockTest, At60FpsAFrameHasNoStepOrOne) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  // After each frame the game time is 1/60 to 6/60 s, which holds 0, 1, 2, 3, 4 and 5 whole steps
  // of 0.02 s. The sixth frame lands right on the edge at 0.1 s, so its step must not be lost to
  // rounding.
  std::vector<int> perFrame;
  for (int i = 0; i < 6; ++i) {
    const int before = r.fixedUpdates;
    Frame();
    perFrame.push_back(r.fixedUpdates - before);
  }
  EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1}));  // 6 frames of 1/60 s = 0.1 s
}

TEST_F(ClockTest, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  Frames(3, 1.0 / 30);
  EXPECT_FLOAT_EQ(r.lastFixedDeltaTime, static_cast<float>(Clock::kFixedStep));
  EXPECT_FLOAT_EQ(r.lastDeltaTime, 1.0f / 30);
  // Read after the frame and outside any callback: the frame's own delta is back in place once the
  // fixed steps are done.
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 1.0f / 30);
}

TEST_F(ClockTest, StalledFrameCountsAsAtMostAThirdOfASecond) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  Frame(5.0);
  EXPECT_NEAR(clock.Time(), Clock::kMaxFrameStep, 1e-12);
  // The cast drops the started step. A third of a second holds 16 whole steps of 0.02 s and a
  // remainder.
  EXPECT_EQ(r.fixedUpdates, static_cast<int>(Clock::kMaxFrameStep / Clock::kFixedStep));
  EXPECT_FLOAT_EQ(clock.DeltaTime(), static_cast<float>(Clock::kMaxFrameStep));

  Frame(-1.0);  // a clock that went backwards does not rewind the game
  EXPECT_NEAR(clock.Time(), Clock::kMaxFrameStep, 1e-12);
  // Time stood still, but the frame itself was run and is counted.
  EXPECT_EQ(clock.FrameCount(), 2);
}

TEST_F(ClockTest, RealTimeComesFromTheGivenSource) {
  double real = 12.5;
  // The source reads the local by reference, so changing `real` moves the clock at the next query.
  // The value comes through unchanged, with no start time subtracted.
  clock.SetRealTimeSource([&real] { return real; });
  EXPECT_EQ(clock.RealTimeSinceStartup(), 12.5);
  real = 13;
  EXPECT_EQ(clock.RealTimeSinceStartup(), 13);
}

// ------------------------------------------------------------------ timed calls and waits

struct DelayCase {
  double delay;
  int fps;
  // Counted from the asking frame, so 0 means still within that same frame.
  std::int64_t framesLater;
  friend void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.delay << " s at " << c.fps << " fps";
  }
};

// Asked for from inside an Update, a call or a routine's wait of `delay`
// game seconds comes due exactly `delay * fps` frames later.
class DelayTest : public EngineTest,
                  public ::testing::WithParamInterface<std::tuple<DelayCase, bool>> {};

TEST_P(DelayTest, ComesDueOnTheFrameItsTimeIsReached) {
  const DelayCase c = std::get<0>(GetParam());
  const bool asRoutine = std::get<1>(GetParam());
  constexpr std::int64_t kAskedAt = 4;  // from an Update well inside the game
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  Frames64 ranAt;
  // The case and the flag are captured by value, the clock, scheduler and result list by
  // reference. The frame check lets the request happen once, although the hook runs every frame.
  r.onUpdate = [&, c, asRoutine](Recorder& self) {
    if (clock.FrameCount() != kAskedAt) return;
    if (asRoutine)
      routines.Start(self, MarkAfterSeconds(&clock, c.delay, &ranAt));
    else
      scheduler.Invoke(self, "later", c.delay, [&] { ranAt.push_back(clock.FrameCount()); });
  };
  // Ten frames more than needed, so a call that comes late or runs twice is recorded and fails the
  // comparison instead of going unseen.
  Frames(static_cast<int>(kAskedAt + c.framesLater) + 10, 1.0 / c.fps);
  EXPECT_EQ(ranAt, Frames64{kAskedAt + c.framesLater});
}

INSTANTIATE_TEST_SUITE_P(
    GameTime, DelayTest,
    ::testing::Combine(::testing::Values(DelayCase{0.5, 60, 30}, DelayCase{0.5, 30, 15},
                                         DelayCase{1.0, 60, 60}, DelayCase{0.25, 120, 30},
                                         DelayCase{0.1, 60, 6}, DelayCase{0.5, 144, 72},
                                         DelayCase{0, 60, 0}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<DelayCase, bool>>& info) {
      const DelayCase& c = std::get<0>(info.param);
      // Milliseconds keep the decimal point out, since test names may hold only letters, digits
      // and underscores: 0.25 s at 120 fps becomes 250msAt120fps.
      return std::to_string(static_cast<int>(c.delay * 1000)) + "msAt" + std::to_string(c.fps) +
             "fps" + (std::get<1>(info.param) ? "Routine" : "TimedCall");
    });

// ------------------------------------------------------------------ timed calls

using SchedulerTest = EngineTest;

// Each case sets up calls on two components ("owner", "other") and lists how
// often each name ran after 1.5 s.
struct CancelCase {
  const char* name;
  friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
  // Receives the counters by reference and hands them to the calls it sets up. They are owned by
  // the test body and outlive all the frames it runs.
  std::function<void(Scheduler&, Recorder& owner, Recorder& other, std::map<std::string, int>&)>
      setUp;
  // Keyed by a label each call picks, not by the name it was scheduled under. A label is added
  // only when its call runs, so comparing whole maps also catches a call that should not have run.
  std::map<std::string, int> runs;
};

class CancelTest : public EngineTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, CancelledCallsNeverRun) {
  Recorder& owner = AddRecorder(scene.CreateObject("Owner"), "owner");
  Recorder& other = AddRecorder(scene.CreateObject("Other"), "other");
  std::map<std::string, int> runs;
  GetParam().setUp(scheduler, owner, other, runs);
  // 90 frames of 1/60 s are 1.5 s, three times the longest delay in the cases, so a call that
  // survived its cancelling has time to show.
  Frames(90);
  EXPECT_EQ(runs, GetParam().runs);
  EXPECT_FALSE(scheduler.IsInvoking(owner));
  // Holds in every case: one-shot calls are gone once they have run, and the repeating ones were
  // cancelled. An entry left over would mean a cancel that only silenced its call.
  EXPECT_EQ(scheduler.PendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cancel, CancelTest,
    ::testing::Values(CancelCase{"BeforeItIsDue",
                                 [](Scheduler& s, Recorder& o, Recorder&, auto& runs) {
                                   s.Invoke(o, "hide", 0.5, [&runs] { ++runs["hide"]; });
                                   s.Invoke(o, "show", 0.5, [&runs] { ++runs["show"]; });
                                   s.Cancel(o, "hide");
                                   EXPECT_FALSE(s.IsInvoking(o, "hide"));
                                   EXPECT_TRUE(s.IsInvoking(o, "show"));
                                 },
                                 {{"show", 1}}},
                      CancelCase{"ByAnEarlierCallInTheSameFrame",
                                 [](Scheduler& s, Recorder& o, Recorder&, auto& runs) {
                                   // Both calls are due in the same frame and "first" was asked
                                   // for first. It therefore cancels a call that is already due,
                                   // which must still be honoured while the due calls are being
                                   // run.
                                   s.Invoke(o, "first", 0.5, [&s, &o, &runs] {
                                     ++runs["first"];
                                     s.Cancel(o, "second");
                                   });
                                   s.Invoke(o, "second", 0.5, [&runs] { ++runs["second"]; });
                                 },
                                 {{"first", 1}}},
                      CancelCase{"RepeatingFromInsideItself",
                                 [](Scheduler& s, Recorder& o, Recorder&, auto& runs) {
                                   // Due at 0.1, 0.2 and 0.3 s. The third run cancels the call
                                   // from inside itself, so it must not be queued again when the
                                   // callback returns.
                                   s.InvokeRepeating(o, "tick", 0.1, 0.1, [&s, &o, &runs] {
                                     if (++runs["tick"] == 3) s.Cancel(o, "tick");
                                   });
                                 },
                                 {{"tick", 3}}},
                      CancelCase{"OnlyThatOwnersName",
                                 [](Scheduler& s, Recorder& o, Recorder& other, auto& runs) {
                                   s.Invoke(o, "ring", 0.5, [&runs] { ++runs["owner ring"]; });
                                   s.Invoke(other, "ring", 0.5, [&runs] { ++runs["other ring"]; });
                                   // The same name is in use on both components. A cancel matches
                                   // owner and name together, so the other component's "ring"
                                   // stays.
                                   s.Cancel(o, "ring");
                                 },
                                 {{"other ring", 1}}},
                      CancelCase{"AllOfOneOwner",
                                 [](Scheduler& s, Recorder& o, Recorder& other, auto& runs) {
                                   s.Invoke(o, "a", 0.2, [&runs] { ++runs["a"]; });
                                   s.InvokeRepeating(o, "b", 0.2, 0.2, [&runs] { ++runs["b"]; });
                                   s.Invoke(other, "c", 0.2, [&runs] { ++runs["c"]; });
                                   s.CancelAll(o);
                                 },
                                 {{"c", 1}}},
                      CancelCase{"AskedAgainAfterCancelling",
                                 [](Scheduler& s, Recorder& o, Recorder&, auto& runs) {
                                   s.Invoke(o, "blink", 0.5, [&runs] { ++runs["old blink"]; });
                                   s.Cancel(o, "blink");
                                   // Cancelling affects only calls that exist at that moment, not
                                   // the name as such. The different labels tell which of the two
                                   // "blink" calls ran.
                                   s.Invoke(o, "blink", 0.2, [&runs] { ++runs["new blink"]; });
                                 },
                                 {{"new blink", 1}}}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

struct RepeatCase {
  const char* name;
  friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
  double delay;
  double interval;
  int frames;
  // The frames for 1/60 s each: 0.5 s is frame 30 and 0.25 s adds 15, so 90 is the last within
  // 100. An interval of 0.001 s would fit 16 times into a frame, yet it runs once per frame.
  Frames64 ranAt;
};

class RepeatTest : public EngineTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTest, RunsOnTheseFrames) {
  const RepeatCase& c = GetParam();
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  Frames64 ranAt;
  scheduler.InvokeRepeating(r, "again", c.delay, c.interval,
                            [&] { ranAt.push_back(clock.FrameCount()); });
  Frames(c.frames);
  EXPECT_EQ(ranAt, c.ranAt);
  // A repeating call has no end of its own; it stays pending until it is cancelled or its
  // component goes.
  EXPECT_TRUE(scheduler.IsInvoking(r, "again"));
}

INSTANTIATE_TEST_SUITE_P(
    InvokeRepeating, RepeatTest,
    ::testing::Values(RepeatCase{"QuarterSeconds", 0.5, 0.25, 100, {30, 45, 60, 75, 90}},
                      RepeatCase{"EveryFrameWhenZero", 0.05, 0, 8, {3, 4, 5, 6, 7, 8}},
                      RepeatCase{"NoCatchingUpWhenShorterThanAFrame", 0, 0.001, 4, {1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, EarliestDueRunsFirstThenInTheOrderAsked) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  std::vector<std::string> order;
  // Asked for first but due last, so the order of asking cannot pass for the order of running. The
  // two ties at 0.2 s then show that asking order decides only between equal times.
  scheduler.Invoke(r, "late", 0.3, [&] { order.push_back("late"); });
  scheduler.Invoke(r, "tie1", 0.2, [&] { order.push_back("tie1"); });
  scheduler.Invoke(r, "early", 0.1, [&] {
    order.push_back("early");
    scheduler.Invoke(r, "chained", 0, [&] { order.push_back("chained"); });
  });
  scheduler.Invoke(r, "tie2", 0.2, [&] { order.push_back("tie2"); });

  Frame(Clock::kMaxFrameStep);  // all four are due in this one long frame
  EXPECT_EQ(order, (std::vector<std::string>{"early", "tie1", "tie2", "late"}));
  Frame();  // a call asked for while calls run waits for the next frame
  EXPECT_EQ(order, (std::vector<std::string>{"early", "tie1", "tie2", "late", "chained"}));
}

TEST_F(SchedulerTest, InvokesRegisteredOperationsByName) {
  Door& door = scene.CreateObject("Door").AddComponent<Door>();
  // With no callable given, the name is looked up among the operations Door registered. At 60 fps
  // 0.5 s is frame 30, and 0.25 s makes every fifteenth frame, the last of them being frame 60.
  scheduler.Invoke(door, "Open", 0.5);
  scheduler.InvokeRepeating(door, "Knock", 0.25, 0.25);
  Frames(60);
  EXPECT_EQ(door.openedAt, Frames64{30});
  EXPECT_EQ(door.knockedAt, (Frames64{15, 30, 45, 60}));
  EXPECT_TRUE(sink->Messages(LogLevel::Error).empty());
}

TEST_F(SchedulerTest, UnknownOperationNameLogsAnError) {
  Door& door = scene.CreateObject("Door").AddComponent<Door>();
  scheduler.Invoke(door, "Slam", 0.1);
  // Due in the same frame as the unknown name, to show that the failed lookup does not hold up
  // other calls: 0.1 s at 60 fps is frame 6.
  scheduler.Invoke(door, "Open", 0.1);
  Frames(10);
  EXPECT_TRUE(LogHasError("Slam")) << ::testing::PrintToString(sink->Messages());
  EXPECT_EQ(door.openedAt, Frames64{6});
  EXPECT_FALSE(door.CallOperation("Slam"));
}

struct ThrowingCallCase {
  const char* name;
  friend void PrintTo(const ThrowingCallCase& c, std::ostream* os) { *os << c.name; }
  std::function<void()> raise;
};

class ThrowingCallTest : public EngineTest,
                         public ::testing::WithParamInterface<ThrowingCallCase> {};

TEST_P(ThrowingCallTest, IsLoggedAndTheOtherCallsStillRun) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  std::vector<std::string> ran;
  // "before", "bad" and "after" share one due time and run in the order asked, so the exception is
  // thrown in the middle of a batch. "later" is due in frame 12 and shows that the scheduler still
  // works in following frames.
  scheduler.Invoke(r, "before", 0.1, [&] { ran.push_back("before"); });
  scheduler.Invoke(r, "bad", 0.1, GetParam().raise);
  scheduler.Invoke(r, "after", 0.1, [&] { ran.push_back("after"); });
  scheduler.Invoke(r, "later", 0.2, [&] { ran.push_back("later"); });
  Frames(15);
  EXPECT_EQ(ran, (std::vector<std::string>{"before", "after", "later"}));
  EXPECT_TRUE(LogHasError("bad")) << ::testing::PrintToString(sink->Messages());
}

// Two kinds of thrown value, because a handler for std::exception does not catch an int.
INSTANTIATE_TEST_SUITE_P(
    TimedCalls, ThrowingCallTest,
    ::testing::Values(ThrowingCallCase{"StdException", [] { throw std::runtime_error("oops"); }},
                      ThrowingCallCase{"OtherValue", [] { throw 3; }}),
    [](const ::testing::TestParamInfo<ThrowingCallCase>& info) {
      return std::string(info.param.name);
    });

// ------------------------------------------------------------------ the end of a component

// "Owner" (under "Holder") has a timed call or a routine due at frame 30;
// "Killer", which updates first, destroys something at a given frame.
struct EndCase {
  const char* name;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
  std::int64_t atFrame;
  // Is handed all three things that can be destroyed, and each case picks one: the object itself,
  // its parent, or just the component.
  std::function<void(SceneObject& holder, SceneObject& owner, Recorder& ownerRecorder)> destroy;
};

class EndOfComponentTest : public EngineTest,
                           public ::testing::WithParamInterface<std::tuple<EndCase, bool>> {};

TEST_P(EndOfComponentTest, NothingRunsForItAgain) {
  const auto& [c, asRoutine] = GetParam();
  Recorder& killer = AddRecorder(scene.CreateObject("Killer"), "killer");
  SceneObject& holder = scene.CreateObject("Holder");
  SceneObject& owner = holder.CreateChild("Owner");
  Recorder& ownerRecorder = AddRecorder(owner, "owner");
  // Only the routine variant touches this counter. For a timed call it stays 0 from the start and
  // the check on it holds by itself.
  int alive = 0;
  int resumes = 0;
  if (asRoutine)
    routines.Start(ownerRecorder, ResumeOnceAfter(0.5, &alive, &resumes));
  else
    scheduler.InvokeRepeating(ownerRecorder, "call", 0.5, 0.5, [&resumes] { ++resumes; });
  killer.onUpdate = [&, atFrame = c.atFrame, destroy = c.destroy](Recorder&) {
    if (clock.FrameCount() == atFrame) destroy(holder, owner, ownerRecorder);
  };

  // Both variants would first fire in frame 30 and again in frame 60, so 70 frames cover the
  // repeat as well.
  Frames(70);

  // In the cases at frame 30 the work is due in the very frame its owner is destroyed. Updates
  // come first, so the due work must notice that its owner is going.
  EXPECT_EQ(resumes, 0);
  EXPECT_EQ(alive, 0) << "the routine's frame is freed";
  EXPECT_EQ(routines.RunningCount(), 0u);
  EXPECT_EQ(scheduler.PendingCount(), 0u);
  EXPECT_TRUE(sink->Messages(LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Destroyed, EndOfComponentTest,
    ::testing::Combine(
        ::testing::Values(
            EndCase{"ObjectFramesBefore", 10,
                    [](SceneObject&, SceneObject& owner, Recorder&) { owner.Destroy(); }},
            EndCase{"ObjectEarlierInTheSameFrame", 30,
                    [](SceneObject&, SceneObject& owner, Recorder&) { owner.Destroy(); }},
            EndCase{"ParentEarlierInTheSameFrame", 30,
                    [](SceneObject& holder, SceneObject&, Recorder&) { holder.Destroy(); }},
            EndCase{"ComponentEarlierInTheSameFrame", 30,
                    [](SceneObject&, SceneObject&, Recorder& r) { r.Destroy(); }}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<EndCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Routine" : "TimedCall");
    });

TEST_F(SchedulerTest, CallOnAComponentDestroyedInItsOwnUpdateDoesNotRun) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  int runs = 0;
  scheduler.Invoke(r, "late", 0.5, [&runs] { ++runs; });
  // Here the component destroys its own object, in frame 30, the same frame in which the call
  // comes due after 0.5 s.
  r.onUpdate = [this](Recorder& self) {
    if (clock.FrameCount() == 30) self.Owner().Destroy();
  };
  Frames(40);
  EXPECT_EQ(runs, 0);
}

// ------------------------------------------------------------------ routines

using RoutineTest = EngineTest;

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  std::vector<std::string> steps;
  const RoutineHandle handle = routines.Start(r, Steps(&steps));
  // No frame has been run yet, so this entry can only have been written inside Start.
  EXPECT_EQ(steps, std::vector<std::string>{"begin"});
  EXPECT_FALSE(handle.Done());
  Frame();
  EXPECT_EQ(steps, (std::vector<std::string>{"begin", "second frame"}));
  Frame();
  EXPECT_EQ(steps, (std::vector<std::string>{"begin", "second frame", "end"}));
  EXPECT_TRUE(handle.Done());
}

struct WaitKindCase {
  const char* name;
  friend void PrintTo(const WaitKindCase& c, std::ostream* os) { *os << c.name; }
  int fps;
  bool seconds;  // WaitSeconds{0.5}, else WaitFrames{15}
  std::int64_t resumedAtFrame;
  double resumedAtTime;
};

class WaitKindTest : public EngineTest, public ::testing::WithParamInterface<WaitKindCase> {};

TEST_P(WaitKindTest, SecondsFollowGameTimeFramesCountFrames) {
  const WaitKindCase& c = GetParam();
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  Frames64 frames;
  std::vector<double> times;
  routines.Start(
      r, c.seconds ? MarkAfterSeconds(&clock, 0.5, &frames) : MarkAfterFrames(&clock, 15, &frames));
  for (int i = 0; i < 2 * c.fps; ++i) {
    Frame(1.0 / c.fps);
    // The list of marks grows inside the frame, so reading the clock right after it gives the game
    // time at which the routine resumed. Later frames add no more times unless it marks again.
    if (frames.size() > times.size()) times.push_back(clock.Time());
  }
  EXPECT_EQ(frames, Frames64{c.resumedAtFrame});
  ASSERT_EQ(times.size(), 1u);
  EXPECT_NEAR(times[0], c.resumedAtTime, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(At30And120Fps, WaitKindTest,
                         ::testing::Values(WaitKindCase{"HalfSecondAt30", 30, true, 15, 0.5},
                                           WaitKindCase{"HalfSecondAt120", 120, true, 60, 0.5},
                                           WaitKindCase{"FifteenFramesAt30", 30, false, 15, 0.5},
                                           WaitKindCase{"FifteenFramesAt120", 120, false, 15,
                                                        0.125}),
                         [](const ::testing::TestParamInfo<WaitKindCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(RoutineTest, WaitRealSecondsIgnoresGameTime) {
  double real = 100;
  clock.SetRealTimeSource([&real] { return real; });
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  bool done = false;
  routines.Start(r, WaitRealTime(0.5, &done));
  Frames(120);  // two seconds of game time, no real time
  EXPECT_FALSE(done);
  real = 100.4;
  Frame();
  EXPECT_FALSE(done);
  // Exactly 0.5 s after the start at 100, so reaching the time is enough and it need not be
  // passed. These numbers are exact in binary, so rounding cannot blur the edge.
  real = 100.5;
  Frame();
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, WaitUntilResumesInTheFrameTheConditionHolds) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  bool ready = false;
  Frames64 marks;
  routines.Start(r, WaitForFlag(&clock, &ready, &marks));
  Frames(4);
  EXPECT_TRUE(marks.empty());
  // Set between frames 4 and 5, so frame 5 is the first whose check can see it. The two frames
  // after that show that the routine resumes only once.
  ready = true;
  Frames(3);
  EXPECT_EQ(marks, Frames64{5});
}

TEST_F(RoutineTest, AConditionThatOwnsItsCapturesIsFreedOnce) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  // The test keeps one reference of its own and gives the routine a copy. That one reference is
  // the count expected at the end.
  auto flag = std::make_shared<bool>(false);
  int resumed = 0;
  routines.Start(r, WaitForSharedFlag(flag, &resumed));
  Frames(2);
  *flag = true;
  Frames(3);
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(flag.use_count(), 1);  // nothing of the routine holds it any more
}

TEST_F(RoutineTest, ABorrowingConditionTooBigForTheSmallBufferIsFreedOnce) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  bool a = true, b = true, c = true, d = false;
  int resumed = 0;
  routines.Start(r, WaitForAllFlags(&a, &b, &c, &d, &resumed));
  Frames(2);
  EXPECT_EQ(resumed, 0);
  d = true;
  Frames(2);
  EXPECT_EQ(resumed, 1);
}

// The waiter asks for the other routine's end; whichever of the two was
// started first, it goes on in the frame the other one ends.
class AwaitOtherRoutineTest : public EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AwaitOtherRoutineTest, ResumesInTheFrameTheOtherEnds) {
  const bool waiterFirst = GetParam();
  Recorder& a = AddRecorder(scene.CreateObject("A"), "a");
  Recorder& b = AddRecorder(scene.CreateObject("B"), "b");
  // Declared before either routine starts, because the waiter keeps its address. In the
  // waiter-first order it is still empty when the waiter starts and is filled before the first
  // frame.
  RoutineHandle other;
  Frames64 waiterMarks;
  Frames64 otherMarks;
  if (waiterFirst) {
    routines.Start(a, AwaitHandle(&clock, &other, &waiterMarks));
    other = routines.Start(b, MarkAfterFrames(&clock, 5, &otherMarks));
  } else {
    other = routines.Start(b, MarkAfterFrames(&clock, 5, &otherMarks));
    routines.Start(a, AwaitHandle(&clock, &other, &waiterMarks));
  }
  Frames(8);
  EXPECT_EQ(otherMarks, Frames64{5});
  // Expected to be 5 in both orders. A runner that passes over its routines once per frame would
  // resume a waiter started first one frame late, in frame 6.
  EXPECT_EQ(waiterMarks, Frames64{5});
}

INSTANTIATE_TEST_SUITE_P(StartOrder, AwaitOtherRoutineTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WaiterFirst")
                                             : std::string("WaiterSecond");
                         });

class NestedRoutineTest : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(NestedRoutineTest, ParentGoesOnInTheFrameItsChildEnds) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  Frames64 marks;
  routines.Start(r, AwaitNested(&clock, GetParam(), 3, &marks));
  // Two spare frames for each level, so a runner that lost a frame per level would still finish
  // and show its wrong frame in the marks.
  Frames(3 + 2 * GetParam());
  EXPECT_EQ(marks, Frames64{3});
  EXPECT_EQ(routines.RunningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedRoutineTest, ::testing::Values(0, 1, 3),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

TEST_F(RoutineTest, ChildRoutinesInSequenceTakeTheSumOfTheirWaits) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  Frames64 marks;
  routines.Start(r, SleepRepeatedly(&clock, 4, 2, &marks));
  Frames(12);
  EXPECT_EQ(marks, Frames64{8});
}

TEST_F(RoutineTest, ValueRoutineKeepsItsLastValue) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  const ValueRoutineHandle<int> handle = routines.Start(r, CountTo(3));
  // Start already ran the routine up to its first yield, so the value 1 is there before any frame.
  std::vector<std::optional<int>> seen{handle.LastValue()};
  Frame();
  seen.push_back(handle.LastValue());
  EXPECT_FALSE(handle.Done());
  Frame();
  seen.push_back(handle.LastValue());
  EXPECT_TRUE(handle.Done());
  // One frame beyond the end: the handle still gives 3, although the routine has finished.
  Frame();
  seen.push_back(handle.LastValue());
  EXPECT_EQ(seen, (std::vector<std::optional<int>>{1, 2, 3, 3}));

  const ValueRoutineHandle<int> silent = routines.Start(r, YieldNothing());
  Frames(2);
  EXPECT_TRUE(silent.Done());
  EXPECT_EQ(silent.LastValue(), std::nullopt);
}

TEST_F(RoutineTest, AwaitingAValueRoutineGivesItsLastValue) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  std::optional<int> value;
  bool finished = false;
  routines.Start(r, TakeCount(4, &value, &finished));
  // The child yields 4 and ends in the third frame, so after two frames the parent must still be
  // waiting.
  Frames(2);
  EXPECT_FALSE(finished);
  Frames(2);
  EXPECT_TRUE(finished);
  EXPECT_EQ(value, 4);

  std::optional<int> single;
  bool singleFinished = false;
  routines.Start(r, TakeCount(1, &single, &singleFinished));  // the child never waits
  EXPECT_TRUE(singleFinished);
  EXPECT_EQ(single, 1);
}

TEST_F(RoutineTest, StoppedRoutineNeverResumesAndIsFreed) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  int alive = 0;
  int resumes = 0;
  RoutineHandle handle = routines.Start(r, Forever(&alive, &resumes));
  Frames(3);
  EXPECT_EQ(resumes, 3);
  handle.Stop();
  Frames(3);
  EXPECT_EQ(resumes, 3);
  // Stopping must destroy the suspended frame, not just skip it; the Probe inside it reports which
  // of the two happened.
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(handle.Done());
  EXPECT_EQ(routines.RunningCount(r), 0u);
}

TEST_F(RoutineTest, StopAllStopsOnlyThatComponentsRoutines) {
  Recorder& a = AddRecorder(scene.CreateObject("A"), "a");
  Recorder& b = AddRecorder(scene.CreateObject("B"), "b");
  int aliveA = 0, aliveB = 0, resumesA = 0, resumesB = 0;
  routines.Start(a, Forever(&aliveA, &resumesA));
  routines.Start(a, Forever(&aliveA, &resumesA));
  routines.Start(b, Forever(&aliveB, &resumesB));
  Frame();
  routines.StopAll(a);
  Frames(3);
  // Two routines with one resume each before the stop. The one on B gets 1 + 3 frames and reaches
  // 4.
  EXPECT_EQ(resumesA, 2);
  EXPECT_EQ(resumesB, 4);
  EXPECT_EQ(aliveA, 0);
  EXPECT_EQ(aliveB, 1);
  EXPECT_EQ(routines.RunningCount(a), 0u);
  EXPECT_EQ(routines.RunningCount(b), 1u);
  // B's routine counts into this test's locals: it must end before they do.
  routines.StopAll(b);
  // The counter is checked after one more frame, so the test does not depend on StopAll freeing
  // the routine on the spot.
  Frame();
  EXPECT_EQ(aliveB, 0);
}

TEST_F(RoutineTest, StopAllFromInsideARoutineStopsItToo) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  int alive = 0;
  int resumes = 0;
  routines.Start(r, StopSelfThenWait(&routines, &r, &alive, &resumes));
  Frames(4);
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, RunnerFreesSuspendedRoutinesWhenItGoes) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  int alive = 0;
  int resumes = 0;
  {
    // A second runner of its own, so that its lifetime ends with this block while both routines
    // are still suspended. The counters are declared outside the block because the Probes write to
    // them as the runner goes.
    RoutineRunner local(clock, log);
    local.Start(r, Forever(&alive, &resumes));
    local.Start(r, ResumeOnceAfter(10, &alive, &resumes));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, RoutineStartedOnAComponentBeingDestroyedNeverRuns) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  r.Owner().Destroy();
  std::vector<std::string> steps;
  const RoutineHandle handle = routines.Start(r, Steps(&steps));
  Frames(3);
  // Not even "begin" is there, although Start normally runs the body up to its first wait. The
  // handle reports done, so whoever waits on it is not stuck.
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(handle.Done());
}

TEST_F(RoutineTest, ExceptionsAreLoggedAndEndOnlyThatRoutine) {
  Recorder& r = AddRecorder(scene.CreateObject("Reader"), "r");
  int alive = 0;
  int resumes = 0;
  // The exception is thrown while Start is still running the body. Start must catch it and return
  // a handle that is already done, not pass it on to the caller.
  const RoutineHandle atOnce = routines.Start(r, ThrowAtOnce());
  EXPECT_TRUE(atOnce.Done());
  EXPECT_TRUE(LogHasError("no words in this level"));

  const RoutineHandle later = routines.Start(r, ThrowAfterFrames(2, &alive));
  routines.Start(r, Forever(&alive, &resumes));
  Frames(4);
  EXPECT_TRUE(later.Done());
  EXPECT_TRUE(LogHasError("the picture is missing"));
  // The log also names the object the routine belonged to, which tells a reader where to look.
  EXPECT_TRUE(LogHasError("Reader"));
  EXPECT_EQ(resumes, 4);
  EXPECT_EQ(alive, 1);  // only the endless one is left  // The endless one counts into this test's
                        // locals: it must end before they do.
  routines.StopAll(r);
  Frame();
}

TEST_F(RoutineTest, ExceptionInAWaitConditionIsLoggedAndTheRestGoOn) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  int alive = 0;
  int resumes = 0;
  // This exception comes from evaluating the condition, not from the routine's own body. It must
  // end this routine all the same and leave the one started after it running.
  const RoutineHandle failing = routines.Start(r, ThrowInCondition(&alive));
  routines.Start(r, Forever(&alive, &resumes));
  Frames(3);
  EXPECT_TRUE(LogHasError("condition failed")) << ::testing::PrintToString(sink->Messages());
  EXPECT_TRUE(failing.Done());
  EXPECT_EQ(resumes, 3);
  EXPECT_EQ(alive,
            1);  // The endless one counts into this test's locals: it must end before they do.
  routines.StopAll(r);
  Frame();
}

TEST_F(RoutineTest, AwaitingAHandleThatWasNeverStartedGoesOnAtOnce) {
  Recorder& r = AddRecorder(scene.CreateObject("R"), "r");
  const RoutineHandle never;
  Frames64 marks;
  routines.Start(r, AwaitHandle(&clock, &never, &marks));
  Frames(2);
  // The mark in frame 1 comes from the one-frame wait in AwaitHandle; awaiting the empty handle
  // adds nothing.
  EXPECT_EQ(marks, Frames64{1});
}

}  // namespace
}  // namespace engine::test

namespace {

// A port without coroutines or threads swaps one header for each; any other
// engine file that includes them directly would have to be found by hand.
TEST(EngineSources, CoroutinesAndThreadsAreIncludedInOneHeaderEach) {
  namespace fs = std::filesystem;
  // Reads the source tree at run time, so the test needs the sources in place at the path given by
  // the build.
  const fs::path engine = fs::path(WW_SOURCE_DIR) / "engine";
  ASSERT_TRUE(fs::is_directory(engine)) << engine;
  // Matches only a line that starts with the directive, apart from blanks, so an include behind //
  // is not counted. The first group captures the header's name for the entry.
  const std::regex include(
      R"(^\s*#\s*include\s*<(coroutine|thread|mutex|shared_mutex|condition_variable|atomic|future|semaphore|latch|barrier|stop_token)>)");
  // A set, because directory iteration has no fixed order and a repeated include should count
  // once. Entries look like "time/Routine.h <coroutine>", with forward slashes on every platform.
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(engine)) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::smatch match;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, match, include))
        found.insert(fs::relative(entry.path(), engine).generic_string() + " <" + match[1].str() +
                     ">");
  }
  const std::set<std::string> expected = {"time/Routine.h <coroutine>", "base/Threading.h <atomic>",
                                          "base/Threading.h <condition_variable>",
                                          "base/Threading.h <mutex>", "base/Threading.h <thread>"};
  // Compared for equality, so the test fails both when another engine file includes one of these
  // headers and when one of the expected includes disappears or moves.
  EXPECT_EQ(found, expected);
}

}  // namespace
