// The window's frame loop between frames: an unchanged picture is not drawn
// again, a changed one or a lost one is; the loop sleeps until the next
// timed call, routine or looping animation is due, and a touch brings the
// frame rate back at once. Driven by a headless surface that stands in for
// a window and records how long the loop asked to sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/FrameTiming.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/assets/AssetLoader.h"
#include "engine/base/Threading.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenEngine.h"
#include "tests/engine/TestSupport.h"

namespace engine::test {
namespace {

constexpr double kFrame = 1.0 / 60;

// Stands in for a window: it may lose its picture, delivers a touch at a
// chosen frame, closes after a number of frames, and never sleeps — it
// only writes down for how long it was asked to.
class StandInWindow : public HeadlessPlatform {
 public:
  StandInWindow() : HeadlessPlatform(320, 180) {}
  bool IsHeadless() const override { return false; }
  void PumpEvents(Input& input, bool& quit) override {
    ++pumped;
    if (pumped == touchAt) {
      input.PointerDown({10, 10});
      input.PointerUp({10, 10});
    }
    if (pumped >= quitAt) quit = true;
  }
  void WaitForEvents(double timeout) override {
    waits.push_back(timeout);
    if (sleeps) std::this_thread::sleep_for(std::chrono::duration<double>(timeout));
  }
  bool TakeRedrawRequest() override {
    const bool lost = pictureLost;
    pictureLost = false;
    return lost;
  }

  int pumped = 0;
  int touchAt = -1;
  int quitAt = 1 << 30;
  bool pictureLost = false;
  bool sleeps = false;  // really sleeps, as a window's wait does
  std::vector<double> waits;
};

class FrameLoopTest : public EngineTest {
 protected:
  FrameLoopTest() {
    app.AttachPlatform(&window);
    camera = &scene.CreateObject("Camera").AddComponent<Camera>();
    owner = &scene.CreateObject("Owner").AddComponent<Recorder>();
  }
  ~FrameLoopTest() override { app.AttachPlatform(nullptr); }

 public:
  void Loop(double tweenSeconds, LoopType loop) {
    TweenOptions o;
    o.time = static_cast<float>(tweenSeconds);
    o.loop = loop;
    app.GetTweens().ValueTo(*owner, owner->Owner(), 0, 1, o);
  }

  StandInWindow window;
  Camera* camera = nullptr;
  Recorder* owner = nullptr;
};

TEST_F(FrameLoopTest, OnlyAChangedOrLostPictureIsDrawnAgain) {
  Frames(2);
  const auto drawn = app.FramesDrawn();
  EXPECT_GE(drawn, 1);
  Frames(30);
  EXPECT_EQ(app.FramesDrawn(), drawn) << "an unchanged picture was drawn again";

  camera->backgroundColor = Color{0.5f, 0.2f, 0.1f, 1};
  Frames(1);
  EXPECT_EQ(app.FramesDrawn(), drawn + 1) << "a changed picture was not drawn";
  Frames(5);
  EXPECT_EQ(app.FramesDrawn(), drawn + 1);

  window.pictureLost = true;  // uncovered, resized
  Frames(1);
  EXPECT_EQ(app.FramesDrawn(), drawn + 2) << "a lost picture was not drawn again";
}

// The frame-time log is told of every frame, in order, and which of them were
// drawn: a skipped unchanged frame must not read as drawn, nor a drawn one as skipped.
TEST_F(FrameLoopTest, TheTimingOfEachFrameSaysWhetherItWasDrawn) {
  std::vector<FrameTiming> timings;
  app.SetFrameTimingSink([&](const FrameTiming& t) { timings.push_back(t); });
  Frames(3);
  camera->backgroundColor = Color{0.5f, 0.2f, 0.1f, 1};
  Frames(2);
  app.SetFrameTimingSink({});
  Frames(1);
  ASSERT_EQ(timings.size(), 5u) << "one timing a frame while the sink is set";
  std::vector<bool> drawn;
  for (std::size_t i = 0; i < timings.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(timings[i].frame, timings[i - 1].frame + 1);
    }
    EXPECT_GE(timings[i].Total(), timings[i].seconds[static_cast<int>(FramePhase::Render)]);
    EXPECT_LE(timings[i].drawSeconds + timings[i].presentSeconds,
              timings[i].seconds[static_cast<int>(FramePhase::Render)] + 1e-9);
    drawn.push_back(timings[i].drawn);
  }
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, true, false}));
}

struct PaceCase {
  std::string name;
  // Sets the world up; then the loop's next frame is asked for after
  // `idleSeconds` of game time without a touch.
  std::function<void(FrameLoopTest&, Application&, Recorder&)> setUp;
  double idleSeconds;
  double expected;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PaceTest : public FrameLoopTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PaceTest, TheNextFrameComesWhenSomethingIsDue) {
  GetParam().setUp(*this, app, *owner);
  app.Advance(GetParam().idleSeconds);
  EXPECT_NEAR(app.SecondsToNextFrame(), GetParam().expected, 1e-3);
}

void Nothing(FrameLoopTest&, Application&, Recorder&) {}

void LoopingTween(FrameLoopTest& t, Application&, Recorder&) { t.Loop(1, LoopType::PingPong); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PaceTest,
    ::testing::Values(
        PaceCase{"nothing due sleeps the longest", Nothing, 1, Application::kLongestSleepSeconds},
        PaceCase{"a timed call wakes it when due",
                 [](FrameLoopTest&, Application& app, Recorder& r) {
                   app.GetScheduler().Invoke(r, "later", 1.1, [] {});
                 },
                 1, 0.1},
        PaceCase{"a routine waiting for time wakes it when due",
                 [](FrameLoopTest&, Application& app, Recorder& r) {
                   app.GetRoutines().Start(
                       r, [](Recorder&) -> Routine { co_await WaitSeconds{1.05}; }(r));
                 },
                 1, 0.05},
        PaceCase{"a tween that ends runs at the frame rate",
                 [](FrameLoopTest& t, Application&, Recorder&) { t.Loop(60, LoopType::None); }, 5,
                 kFrame},
        PaceCase{"a looping animation right after a touch runs at the frame rate", LoopingTween,
                 Application::kIdleAfterSeconds - 1, kFrame},
        PaceCase{"a looping animation nobody touched for a while slows down", LoopingTween,
                 Application::kIdleAfterSeconds + 1, Application::kLoopingFrameSeconds},
        PaceCase{"a due call comes before the slow looping frame",
                 [](FrameLoopTest& t, Application& app, Recorder& r) {
                   t.Loop(1, LoopType::PingPong);
                   app.GetScheduler().Invoke(r, "soon", Application::kIdleAfterSeconds + 1.1,
                                             [] {});
                 },
                 Application::kIdleAfterSeconds + 1, 0.1},
        // 150 units a second move 3 a fixed step: two steps a picture stay
        // within the smooth step of 8, three would not.
        PaceCase{"a script moving at the speed it said is drawn every few fixed steps",
                 [](FrameLoopTest&, Application&, Recorder& r) {
                   r.SetUpdateMotion(Motion::Moving, 150);
                 },
                 Application::kIdleAfterSeconds + 2, 2 * Clock::kFixedStep + 0.001},
        PaceCase{"one too fast for that is drawn at every fixed step",
                 [](FrameLoopTest&, Application&, Recorder& r) {
                   r.SetUpdateMotion(Motion::Moving, 500);
                 },
                 Application::kIdleAfterSeconds + 2, Clock::kFixedStep + 0.001},
        PaceCase{"a slow one is still drawn often enough to look moving",
                 [](FrameLoopTest&, Application&, Recorder& r) {
                   r.SetUpdateMotion(Motion::Moving, 10);
                 },
                 Application::kIdleAfterSeconds + 2, 3 * Clock::kFixedStep + 0.001},
        PaceCase{
            "one that did not say its speed runs at the frame rate",
            [](FrameLoopTest&, Application&, Recorder& r) { r.SetUpdateMotion(Motion::Moving); },
            Application::kIdleAfterSeconds + 2, kFrame},
        PaceCase{"one that said its speed runs at the frame rate right after a touch",
                 [](FrameLoopTest&, Application&, Recorder& r) {
                   r.SetUpdateMotion(Motion::Moving, 150);
                 },
                 Application::kIdleAfterSeconds - 1, kFrame},
        PaceCase{"a tween beside it keeps the frame rate",
                 [](FrameLoopTest& t, Application&, Recorder& r) {
                   r.SetUpdateMotion(Motion::Moving, 150);
                   t.Loop(60, LoopType::None);
                 },
                 Application::kIdleAfterSeconds + 2, kFrame}),
    [](const auto& info) { return TestName(info.param.name); });

TEST_F(FrameLoopTest, RunSleepsUntilTheNextTimedCallAndATouchWakesTheFrameRate) {
  Loop(1, LoopType::PingPong);
  app.Advance(Application::kIdleAfterSeconds + 1);  // nobody has touched for a while
  app.GetScheduler().Invoke(*owner, "soon", 0.1, [] {});
  window.touchAt = window.pumped + 3;
  window.quitAt = window.pumped + 5;
  app.Run();
  ASSERT_EQ(window.waits.size(), 4u);
  // The call is due before the slow looping frame: the loop wakes for it.
  EXPECT_GT(window.waits[0], 0.05);
  EXPECT_LE(window.waits[0], 0.1);
  EXPECT_GT(window.waits[1], 0.05);
  // The frame with the touch and the ones after it run at the frame rate.
  EXPECT_LE(window.waits[2], kFrame);
  EXPECT_LE(window.waits[3], kFrame);
}

TEST_F(FrameLoopTest, GameTimeKeepsUpWithALongSleep) {
  Loop(1, LoopType::PingPong);
  app.Advance(Application::kAsleepAfterSeconds + 1);  // the slowest looping pace
  const double before = clock.Time();
  window.sleeps = true;
  window.quitAt = window.pumped + 2;
  app.Run();
  ASSERT_EQ(window.waits.size(), 1u);
  ASSERT_GT(window.waits[0], 1.0);
  // The frame after the sleep counts all of it, not a stalled frame's share.
  EXPECT_GE(clock.Time() - before, window.waits[0]);
}

// A window whose sleep lasts until its timeout unless WakeUp ends it, as
// SDL's wait for events does.
class WakeableWindow : public HeadlessPlatform {
 public:
  WakeableWindow() : HeadlessPlatform(320, 180) {}
  bool IsHeadless() const override { return false; }
  void PumpEvents(Input&, bool&) override {}
  void WaitForEvents(double timeout) override {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return woken_; }))
      ++sleptOut;
    woken_ = false;
  }
  void WakeUp() override {
    std::lock_guard lock(mutex_);
    woken_ = true;
    wake_.notify_all();
  }
  int sleptOut = 0;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

// A chain of loads (the boot's) must not cost a frame a step: a result from
// the workers ends the window's sleep, and that early frame takes it but
// leaves its picture for the frame's own time.
TEST(FrameLoopLoads, AResultEndsTheSleepAndItsEarlyFrameDrawsNothing) {
  ApplicationOptions options;
  options.virtualClock = false;  // real worker threads, as in a window
  Application app(options);
  WakeableWindow window;
  app.AttachPlatform(&window);
  // A frame every 5 s: a sleep that runs out shows as a wait of seconds.
  app.SetFrameRate(0.2);
  Scene& scene = app.GetWorld().CreateScene("Loads");
  Camera& camera = scene.CreateObject("Camera").AddComponent<Camera>();
  int frame = 0;
  std::int64_t openedIn = 0;
  app.AddFrameHook(FramePhase::Update, [&] {
    ++frame;
    // The picture changes every frame, so every frame that may draw does.
    camera.backgroundColor = Color{0.1f * static_cast<float>(frame), 0, 0, 1};
    if (frame == 1)
      app.GetAssets().OpenBundleUnowned("no/such/bundle.zip", [&](std::shared_ptr<Bundle>) {
        openedIn = app.GetClock().FrameCount();
      });
    if (openedIn > 0) app.RequestQuit();
  });
  app.Run();
  app.AttachPlatform(nullptr);
  EXPECT_EQ(openedIn, 2) << "the result did not come in the frame after the request";
  EXPECT_EQ(window.sleptOut, 0) << "the loop slept out a whole frame with a result waiting";
  EXPECT_EQ(app.FramesDrawn(), 1) << "the early frame drew its picture before its time";
}

}  // namespace
}  // namespace engine::test
