/*
 * Checks the easing curves as plain functions, then runs the tween engine on a small world one
 * simulated frame at a time. A shared fixture owns the clock, the log, the world, the routine
 * runner and the tween engine, and its step helper advances them in the order of a game frame. A
 * new tween spends its first tick joining, so the tests take one extra step before counting
 * frames. Time comes from the numbers passed to the clock, which makes positions and callback
 * counts exact for a given number of steps. Callbacks write into local counters, and the tests
 * compare those counters with what the transforms show.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/time/RoutineRunner.h"
#include "engine/tween/TweenEngine.h"

namespace engine {
namespace {

// At this rate 30 steps are half a second and 15 are a quarter. The frame counts in the tests
// below are worked out from it, so a change here invalidates them.
constexpr double kFrame = 1.0 / 60;
// The overshoot constant of the back curves. It appears once as itself and once plus one, so that
// the two terms of the polynomial differ by exactly 1 at the far end.
constexpr double kBack = 1.70158;
// Written out by hand because C++ cannot list the values of an enum. A curve missing from this
// array is not covered by the loops over it.
constexpr Ease kAllEases[] = {Ease::Linear,   Ease::OutBack,   Ease::InBack, Ease::InOutCubic,
                              Ease::OutCubic, Ease::OutBounce, Ease::OutExpo};

// A component that only exists to own tweens or to start them from Update.
class Probe : public Component {
  ENGINE_COMPONENT(Probe)
  std::function<void()> onUpdate;

 protected:
  // Runs from the world's update pass, which the fixture's Step leaves out. Probes that merely own
  // tweens leave the function empty, and calling an empty std::function would throw, hence the
  // test.
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

// ---------------------------------------------------------------------------
// Easing curves

TEST(EaseTest, EveryCurveMeetsBothEndsExactlyAndClampsOutside) {
  // The end values are compared with EXPECT_EQ, not within a tolerance, so a curve whose formula
  // only comes close to 0 or 1 must treat its ends separately. OutExpo is such a curve: 1 - 2^-10
  // is about 0.999.
  for (Ease e : kAllEases) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
    // NaN compares false with everything, so a clamp made of plain less-than and greater-than
    // tests would let it through. It has to come out as the start value.
    EXPECT_EQ(EaseValue(e, std::nanf("")), 0.0f);
  }
}

// The expected values are worked out in double from formulas written here, independently of the
// engine. The tolerance of 1e-5 leaves room for the engine's float arithmetic.
TEST(EaseTest, MidValuesFollowTheTextbookFormulas) {
  struct Case {
    Ease ease;
    double t;
    double expected;
  };
  // At t = 0.5 this gives 2.70158 * 0.125 - 1.70158 * 0.25, about -0.0877, so the value is still
  // behind its start at half time.
  auto inBack = [](double t) { return (kBack + 1) * t * t * t - kBack * t * t; };
  // The point mirror of the curve above: outBack(t) equals 1 - inBack(1 - t). At t = 0.5 it is
  // therefore about 1.0877.
  auto outBack = [](double t) {
    return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2);
  };
  // Piecewise curves get a point in more than one piece. InOutCubic is 0.0625 at 0.25 and 0.9375
  // at 0.75, one on either side of its middle. The OutBounce points fall between the borders
  // 1/2.75, 2/2.75 and 2.5/2.75, which are about 0.364, 0.727 and 0.909.
  const Case cases[] = {
      {Ease::Linear, 0.25, 0.25},
      {Ease::Linear, 0.5, 0.5},
      {Ease::Linear, 0.75, 0.75},
      {Ease::InBack, 0.25, inBack(0.25)},  // below zero: it pulls back first
      {Ease::InBack, 0.5, inBack(0.5)},
      {Ease::InBack, 0.75, inBack(0.75)},
      {Ease::OutBack, 0.25, outBack(0.25)},
      {Ease::OutBack, 0.5, outBack(0.5)},  // above one: it overshoots
      {Ease::OutBack, 0.75, outBack(0.75)},
      {Ease::InOutCubic, 0.25, 4 * 0.25 * 0.25 * 0.25},
      {Ease::InOutCubic, 0.5, 0.5},
      {Ease::InOutCubic, 0.75, 1 - std::pow(0.5, 3) / 2},
      {Ease::OutCubic, 0.25, 1 - std::pow(0.75, 3)},
      {Ease::OutCubic, 0.5, 1 - std::pow(0.5, 3)},
      {Ease::OutCubic, 0.75, 1 - std::pow(0.25, 3)},
      // One point in each of the first three bounces.
      {Ease::OutBounce, 0.25, 7.5625 * 0.25 * 0.25},
      {Ease::OutBounce, 0.5, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
      {Ease::OutBounce, 0.75, 7.5625 * std::pow(0.75 - 2.25 / 2.75, 2) + 0.9375},
      {Ease::OutBounce, 0.95, 7.5625 * std::pow(0.95 - 2.625 / 2.75, 2) + 0.984375},
      {Ease::OutExpo, 0.25, 1 - std::pow(2.0, -2.5)},
      {Ease::OutExpo, 0.5, 1 - std::pow(2.0, -5.0)},
      {Ease::OutExpo, 0.75, 1 - std::pow(2.0, -7.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " t " << c.t);
    EXPECT_NEAR(EaseValue(c.ease, static_cast<float>(c.t)), c.expected, 1e-5);
  }
}

// With steps of 0.001 the limit of 0.01 allows a slope of 10. The steepest start here is
// OutExpo's, 10 * ln 2 or about 6.9, which moves about 0.007 in its first step. Its last step,
// from the formula to the exact 1, is about 0.001 and passes too.
TEST(EaseTest, CurvesHaveNoJumps) {
  // A wrong offset in a piecewise curve shows as a step between neighbours.
  for (Ease e : kAllEases) {
    SCOPED_TRACE(static_cast<int>(e));
    float previous = EaseValue(e, 0.0f);
    for (int i = 1; i <= 1000; ++i) {
      const float v = EaseValue(e, static_cast<float>(i) / 1000.0f);
      // An assertion instead of an expectation, so a broken curve reports its first jump and stops
      // rather than adding up to a thousand failures.
      ASSERT_LT(std::abs(v - previous), 0.01f) << "at t=" << i / 1000.0;
      previous = v;
    }
  }
}

// ---------------------------------------------------------------------------
// The engine on a small world

class TweenTest : public testing::Test {
 protected:
  // The sink joins after the members were built, so messages logged during their construction are
  // not captured.
  void SetUp() override { log.AddSink(sink); }

  // The frame loop's tail: routines, tweens, then destruction of what was destroyed.
  void Step(double dt = kFrame) {
    // Comes first because the routine runner and the tween engine were both given this clock and
    // take the frame's time from it.
    clock.BeginFrame(dt);
    // Routines run before tweens, so a routine waiting for a tween that ends in this frame's tween
    // tick goes on in the next frame. The resume frames in the await test depend on this order.
    routines.Tick();
    tweens.Tick();
    // Comes last, so an object destroyed by a callback earlier in the frame is still in memory
    // until the tweens have finished their tick.
    world.FlushDestroyed();
  }
  void Steps(int frames, double dt = kFrame) {
    // Advancing one second in 60 steps is not the same as one step of a second: update callbacks
    // are counted per frame.
    for (int i = 0; i < frames; ++i) Step(dt);
  }
  std::vector<std::string> Errors() const { return sink->Messages(LogLevel::Error); }

  Transform& T(SceneObject& o) { return o.GetTransform(); }

  // Members are built from top to bottom and destroyed in reverse. The log must precede the world,
  // the engine and the runner that take it, and the clock must precede the last two.
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  Log log;
  World world{log};
  Clock clock;
  TweenEngine tweens{clock, log};
  RoutineRunner routines{clock, log};
  // The scene and the objects below are references reached through the world, so they must be
  // declared after it and are gone once it is.
  Scene& scene = world.CreateScene("Test");
  SceneObject& obj = scene.CreateObject("A");
  // The component that owns the tweens unless a test says otherwise.
  Probe& script = scene.CreateObject("Script").AddComponent<Probe>();
};

TEST_F(TweenTest, DefaultsAreOutExpoOverOneSecond) {
  std::vector<float> progress;
  int completed = 0;
  TweenOptions o;
  // The callback receives the eased progress, not the share of time that has passed: at half time
  // it gets 0.96875, not 0.5.
  o.onUpdate = [&](float p) { progress.push_back(p); };
  o.onComplete = [&] { ++completed; };
  // Only x is named in the target. Axes that are left out stay under the control of whoever else
  // sets them.
  tweens.MoveTo(script, obj, {.x = 100.0f}, o);
  EXPECT_TRUE(tweens.IsTweening(obj));
  EXPECT_EQ(tweens.ActiveCount(), 1u);

  Step();  // the frame it was created in: it joins, nothing moves
  EXPECT_EQ(T(obj).Position().x, 0.0f);
  EXPECT_TRUE(progress.empty());

  // Half of the default second. OutExpo gives 1 - 2^(-10 * 0.5) = 0.96875 there, so x is 96.875.
  Steps(30);
  EXPECT_NEAR(T(obj).Position().x, 100 * (1 - std::pow(2.0, -5.0)), 1e-3);
  ASSERT_EQ(progress.size(), 30u);
  EXPECT_NEAR(progress.back(), 1 - std::pow(2.0, -5.0), 1e-5);
  EXPECT_EQ(completed, 0);

  // Now 59 of 60 moving frames have passed. The formula gives about 99.89, so being below 100
  // shows that the end is not declared a frame early.
  Steps(29);
  EXPECT_LT(T(obj).Position().x, 100.0f);
  EXPECT_EQ(completed, 0);
  Step();  // one second after it began
  EXPECT_EQ(T(obj).Position().x, 100.0f);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tweens.IsTweening(obj));
  EXPECT_EQ(tweens.ActiveCount(), 0u);

  // The 30, 29 and 1 moving frames make 60 updates. Ten further frames must add none, and the
  // completion must not be repeated.
  Steps(10);
  EXPECT_EQ(progress.size(), 60u);
  EXPECT_EQ(completed, 1);
}

// The three placements a tween can drive, in one array so a case can name its own.
std::array<Vector3, 3> Placement(const Transform& t) {
  // The order position, scale, rotation is the meaning of the index that the test cases carry.
  // SetPlacement uses the same numbers, so both must change together.
  return {t.LocalPosition(), t.LocalScale(), t.LocalEulerAngles()};
}

// The writing counterpart of Placement, with the same index. A number above 2 matches no branch
// and changes nothing.
void SetPlacement(Transform& t, std::size_t which, Vector3 v) {
  if (which == 0) t.SetLocalPosition(v);
  if (which == 1) t.SetLocalScale(v);
  if (which == 2) t.SetLocalEulerAngles(v);
}

// Runs one scenario for move, scale and rotate. The lambdas give the three engine calls a common
// signature, and the index tells which of the three placements should change while the others
// stay.
TEST_F(TweenTest, OnlyTheGivenAxesChange) {
  using Start = std::function<void(TweenEngine&, Component&, SceneObject&, Axes, TweenOptions)>;
  struct Case {
    const char* name;
    std::size_t which;  // index into Placement()
    Start start;
  };
  const Case cases[] = {
      {"move", 0,
       [](TweenEngine& e, Component& w, SceneObject& o, Axes a, TweenOptions t) {
         e.MoveTo(w, o, a, t);
       }},
      {"scale", 1,
       [](TweenEngine& e, Component& w, SceneObject& o, Axes a, TweenOptions t) {
         e.ScaleTo(w, o, a, t);
       }},
      {"rotate", 2,
       [](TweenEngine& e, Component& w, SceneObject& o, Axes a, TweenOptions t) {
         e.RotateTo(w, o, a, t);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object per case, since a leftover change from the previous case would spoil the
    // comparison of the two other placements.
    SceneObject& o = scene.CreateObject(c.name);
    // 1.1 + (3.3 - 1.1) * 1 is not 3.3 in floats: the end must be set, not computed.
    T(o).SetLocalPosition({1, 1.1f, 3});
    T(o).SetLocalScale({4, 1.1f, 6});
    T(o).SetLocalEulerAngles({7, 1.1f, 9});
    // Read back from the transform rather than repeated from the literals, so the later exact
    // comparisons use what the transform really reports.
    const auto before = Placement(T(o));
    const Vector3 from = before[c.which];
    // Half a second is 30 moving frames. The linear ease makes the halfway value easy to state:
    // 1.1 + 2.2 * 0.5 = 2.2.
    c.start(tweens, script, o, {.y = 3.3f}, {.time = 0.5f, .ease = Ease::Linear});
    Step();
    Steps(15);
    auto now = Placement(T(o));
    EXPECT_NEAR(now[c.which].y, from.y + (3.3 - from.y) * 0.5, 1e-4);
    EXPECT_EQ(now[c.which].x, from.x);
    EXPECT_EQ(now[c.which].z, from.z);
    // Someone else sets an axis the tween does not own: that value must stay.
    SetPlacement(T(o), c.which, {-1, now[c.which].y, from.z});
    // The remaining 15 frames run with x changed from outside. A tween that wrote back the whole
    // vector it remembered from its start would undo the -1.
    Steps(15);
    now = Placement(T(o));
    // An exact comparison of the whole vector: y must be the target itself, x the foreign value
    // and z the starting one.
    EXPECT_EQ(now[c.which], (Vector3{-1, 3.3f, from.z}));
    for (std::size_t other = 0; other < 3; ++other) {
      if (other == c.which) continue;
      EXPECT_EQ(now[other], before[other]) << "placement " << other;
    }
  }
}

// For the world case the parent's transform is undone: (130 - 100) / 2 gives local x 15. For the
// local case it is applied: 100 + 2 * 130 gives world x 360. In both, y is not named, so local 5
// stays and shows as 50 + 2 * 5 = 60 in the world.
TEST_F(TweenTest, MoveUsesWorldOrLocalPositionUnderAParent) {
  struct Case {
    bool local;
    Vector3 expectedLocal;
    Vector3 expectedWorld;
  };
  // Parent at (100, 50) scaled by 2; the child starts at local (0, 5).
  const Case cases[] = {
      {false, {15, 5, 0}, {130, 60, 0}},
      {true, {130, 5, 0}, {360, 60, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local ? "local" : "world");
    SceneObject& parent = scene.CreateObject("Parent");
    T(parent).SetLocalPosition({100, 50, 0});
    T(parent).SetLocalScale({2, 2, 1});
    SceneObject& child = scene.CreateObject("Child", &parent);
    T(child).SetLocalPosition({0, 5, 0});
    // A quarter of a second is 15 moving frames, so the checks below look at the finished tween
    // and its ease does not matter.
    tweens.MoveTo(script, child, {.x = 130.0f}, {.time = 0.25f, .local = c.local});
    Step();
    Steps(15);
    const Vector3 local = T(child).LocalPosition();
    const Vector3 world = T(child).Position();
    // Compared with a tolerance because going through the parent's scale and offset may round.
    EXPECT_NEAR(local.x, c.expectedLocal.x, 1e-4);
    EXPECT_NEAR(local.y, c.expectedLocal.y, 1e-4);
    EXPECT_NEAR(world.x, c.expectedWorld.x, 1e-4);
    EXPECT_NEAR(world.y, c.expectedWorld.y, 1e-4);
    EXPECT_FALSE(tweens.IsTweening(child));
  }
}

// The delay takes 30 frames and the tween 60 more. The scale is changed from 1 to 2 during the
// wait, which tells apart a start read at creation from one read when the delay ends.
TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
  std::vector<float> updates;
  tweens.ScaleTo(script, obj, {.x = 3.0f},
                 {.time = 1.0f, .delay = 0.5f, .ease = Ease::Linear, .onUpdate = [&](float p) {
                    updates.push_back(p);
                  }});
  Step();
  Steps(24);  // 0.4 s
  // After 24 of the 30 waiting frames neither the scale nor the update callback may show a sign of
  // the tween.
  EXPECT_EQ(T(obj).LocalScale().x, 1.0f);
  EXPECT_TRUE(updates.empty());
  T(obj).SetLocalScale({2, 1, 1});  // changed while it waits: this is the start
  // Frame 29, the last whole frame of the wait: still no update.
  Steps(5);
  EXPECT_TRUE(updates.empty());
  Steps(31);  // 1.0 s: half way
  // Half way from 2 to 3 is 2.5. Had the start been read at creation, it would be half way from 1
  // to 3, which is 2.0.
  EXPECT_NEAR(T(obj).LocalScale().x, 2.5, 1e-3);
  EXPECT_NEAR(updates.back(), 0.5, 1e-4);
  // Frame 90, the delay of 0.5 s plus the duration of 1 s.
  Steps(30);
  EXPECT_EQ(T(obj).LocalScale().x, 3.0f);
  EXPECT_FALSE(tweens.IsTweening(obj));
}

// The legs last 0.5 s. At 0.6 s the tween is 0.1 s into the way back, a fifth of it, so x is 2 -
// 0.2 = 1.8. A turn that dropped the excess 0.1 s would show 2.0 there and run late from then on.
TEST_F(TweenTest, PingPongRetracesItsPathLegAfterLeg) {
  int completed = 0;
  tweens.ScaleTo(
      script, obj, {.x = 2.0f},
      {.time = 0.5f, .ease = Ease::Linear, .loop = LoopType::PingPong, .onComplete = [&] {
         ++completed;
       }});
  Step();
  // Steps of 0.2 s do not divide a 0.5 s leg, so each turn carries time over.
  struct Sample {
    double at;
    float x;
  };
  // Times between turns and times on a turn are mixed. At 1.0 s and 2.0 s a way back has just
  // ended at the start value, and 2.4 s lies 0.4 s into the fifth leg, again 1.8.
  const Sample samples[] = {{0.2, 1.4f}, {0.4, 1.8f}, {0.6, 1.8f}, {0.8, 1.4f}, {1.0, 1.0f},
                            {1.2, 1.4f}, {1.4, 1.8f}, {1.6, 1.8f}, {2.0, 1.0f}, {2.4, 1.8f}};
  double now = 0;
  for (const Sample& s : samples) {
    // Adding 0.2 repeatedly drifts by tiny amounts. The margin of 1e-9 prevents an extra step when
    // the sum falls just short of the sample time.
    while (now < s.at - 1e-9) {
      Step(0.2);
      now += 0.2;
    }
    EXPECT_NEAR(T(obj).LocalScale().x, s.x, 1e-4) << "at " << s.at << " s";
  }
  // A ping-pong tween has no end of its own, so reaching either end must neither report completion
  // nor drop it.
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(tweens.IsTweening(obj));
}

// OutCubic is fast at first, which makes the direction visible. A third out gives 10 * (1 - 8/27),
// about 7.04. The way back must run the same curve backwards and pass 7.04 again after two thirds
// of its time. Applying the curve afresh from the far end would give about 0.37 there.
TEST_F(TweenTest, PingPongLegBackMirrorsTheCurve) {
  std::vector<float> eased;
  tweens.MoveTo(script, obj, {.x = 10.0f},
                {.time = 0.5f,
                 .ease = Ease::OutCubic,
                 .loop = LoopType::PingPong,
                 .local = true,
                 .onUpdate = [&](float p) { eased.push_back(p); }});
  Step();
  Steps(10);  // a third of the way out
  const float out = T(obj).LocalPosition().x;
  EXPECT_NEAR(out, 10 * (1 - std::pow(2.0 / 3, 3)), 1e-3);
  Steps(20);  // at the far end
  EXPECT_NEAR(T(obj).LocalPosition().x, 10.0f, 1e-3);
  Steps(20);  // two thirds of the way back: the same place as a third out
  EXPECT_NEAR(T(obj).LocalPosition().x, out, 1e-3);
  // The callback reports the place between the two ends, so its value falls on the way back, here
  // to about 0.704 again.
  EXPECT_NEAR(eased.back(), out / 10, 1e-4);
  Steps(10);
  EXPECT_NEAR(T(obj).LocalPosition().x, 0.0f, 1e-3);
}

// The four ways to stop a tween must behave alike: the object keeps its halfway position, and
// neither further updates nor a completion follow.
TEST_F(TweenTest, StoppingLeavesTheObjectWhereItIs) {
  struct Case {
    const char* name;
    std::function<void(TweenEngine&, SceneObject&, TweenId)> stop;
  };
  const Case cases[] = {
      {"object", [](TweenEngine& e, SceneObject& o, TweenId) { e.Stop(o); }},
      {"object and name", [](TweenEngine& e, SceneObject& o, TweenId) { e.Stop(o, "slide"); }},
      {"name", [](TweenEngine& e, SceneObject&, TweenId) { e.StopByName("slide"); }},
      {"id", [](TweenEngine& e, SceneObject&, TweenId id) { e.Stop(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The object is named after the case but the tween is called "slide" in each, which is the
    // name that two of the stops look for.
    SceneObject& o = scene.CreateObject(c.name);
    int completed = 0;
    int updates = 0;
    // The callbacks hold references to counters that end with this pass of the loop. The stop
    // below must really remove the tween before that.
    const TweenId id = tweens.MoveTo(script, o, {.x = 100.0f},
                                     {.ease = Ease::Linear,
                                      .name = "slide",
                                      .onUpdate = [&](float) { ++updates; },
                                      .onComplete = [&] { ++completed; }});
    Step();
    Steps(30);
    const float x = T(o).Position().x;
    // Thirty of the default sixty moving frames at linear ease: half of 100.
    EXPECT_NEAR(x, 50, 1e-3);
    c.stop(tweens, o, id);
    EXPECT_FALSE(tweens.IsTweening(o));
    Steps(60);
    // Exact equality over another 60 frames, longer than the tween had left. A stop that merely
    // paused it or jumped to the end would show.
    EXPECT_EQ(T(o).Position().x, x);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(completed, 0);
  }
}

// Object a runs "pulse" and "slide", object b runs its own "pulse". Every stop is aimed at some of
// these three, and the counters show which ones went on.
TEST_F(TweenTest, StopsReachOnlyTheirOwnTweens) {
  struct Case {
    const char* name;
    std::function<void(TweenEngine&, SceneObject& a, SceneObject& b)> stop;
    bool aPulse, aSlide, bPulse;  // still running afterwards
  };
  // A name alone reaches both objects, while an object with a name reaches one tween. A name
  // nobody uses and an empty name stop none of the three.
  const Case cases[] = {
      {"by name", [](TweenEngine& e, SceneObject&, SceneObject&) { e.StopByName("pulse"); }, false,
       true, false},
      {"object and name", [](TweenEngine& e, SceneObject& a, SceneObject&) { e.Stop(a, "pulse"); },
       false, true, true},
      {"object", [](TweenEngine& e, SceneObject& a, SceneObject&) { e.Stop(a); }, false, false,
       true},
      {"unknown name", [](TweenEngine& e, SceneObject&, SceneObject&) { e.StopByName("spin"); },
       true, true, true},
      {"empty name", [](TweenEngine& e, SceneObject& a, SceneObject&) { e.Stop(a, ""); }, true,
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = scene.CreateObject("B");
    int aPulse = 0, aSlide = 0, bPulse = 0;
    const LoopType loop = LoopType::PingPong;
    tweens.ScaleTo(script, a, {.x = 2.0f},
                   {.loop = loop, .name = "pulse", .onUpdate = [&](float) { ++aPulse; }});
    tweens.MoveTo(script, a, {.x = 5.0f},
                  {.loop = loop, .name = "slide", .onUpdate = [&](float) { ++aSlide; }});
    tweens.ScaleTo(script, b, {.x = 2.0f},
                   {.loop = loop, .name = "pulse", .onUpdate = [&](float) { ++bPulse; }});
    // One joining frame and two moving ones, so the counters stand at 2 when the stop comes. Three
    // more frames take the surviving ones to 5.
    Steps(3);
    c.stop(tweens, a, b);
    Steps(3);
    EXPECT_EQ(aPulse, c.aPulse ? 5 : 2);
    EXPECT_EQ(aSlide, c.aSlide ? 5 : 2);
    EXPECT_EQ(bPulse, c.bPulse ? 5 : 2);
    EXPECT_EQ(tweens.IsTweening(a), c.aPulse || c.aSlide);
    EXPECT_EQ(tweens.IsTweening(b), c.bPulse);
    // Looping tweens do not end by themselves. Their callbacks refer to this pass's counters, and
    // a leftover "pulse" would also be hit by the next stop by name.
    tweens.Stop(a);
    tweens.Stop(b);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
  }
}

// With a time of 0 the tween would finish on its first moving frame if it still ran, so a late
// removal would show at once in the position and the counter.
TEST_F(TweenTest, ATweenStoppedBeforeItsFirstFrameNeverRuns) {
  int updates = 0;
  const TweenId id =
      tweens.MoveTo(script, obj, {.x = 5.0f}, {.time = 0, .onUpdate = [&](float) { ++updates; }});
  tweens.Stop(id);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  Steps(3);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(T(obj).Position().x, 0.0f);
}

// Instant tweens follow the same rule as the others: the first step is for joining, and the second
// sets the target and completes. Neither the setting nor the callback happens inside the call that
// starts them.
TEST_F(TweenTest, ZeroOrNegativeTimeFinishesOnTheFirstFrame) {
  for (float time : {0.0f, -1.0f}) {
    SCOPED_TRACE(time);
    SceneObject& o = scene.CreateObject("Instant");
    int completed = 0;
    tweens.RotateTo(script, o, {.z = 90.0f}, {.time = time, .onComplete = [&] { ++completed; }});
    Step();
    EXPECT_EQ(completed, 0);
    Step();
    EXPECT_EQ(T(o).LocalEulerAngles().z, 90.0f);
    EXPECT_EQ(completed, 1);
  }
}

// Update runs before the tween tick of the same frame, so that tick already sees the new tween and
// must only let it join. At 60 units a second the second frame then shows 1, where an immediate
// start would show 2.
TEST_F(TweenTest, ATweenStartedInUpdateFirstMovesNextFrame) {
  auto& probe = obj.AddComponent<Probe>();
  bool started = false;
  probe.onUpdate = [&] {
    // Update is called in both frames. Without this guard the second call would start another
    // tween on the same object.
    if (started) return;
    started = true;
    tweens.MoveTo(script, obj, {.x = 60.0f}, {.ease = Ease::Linear});
  };
  // A longer frame than the fixture's Step: it also runs the world's start and update passes,
  // which the probe needs for its callback.
  auto frame = [&] {
    clock.BeginFrame(kFrame);
    world.RunStarts();
    world.RunUpdate();
    tweens.Tick();
    world.FlushDestroyed();
  };
  frame();
  EXPECT_TRUE(started);
  EXPECT_EQ(T(obj).Position().x, 0.0f);
  frame();
  EXPECT_NEAR(T(obj).Position().x, 1.0f, 1e-4);
}

// Checks that a completion callback may change the engine's list of tweens while the engine is
// walking it. Three legs follow the first one, each started from inside the callback of the one
// before.
TEST_F(TweenTest, CompletionCanChainAndStopTweensOnTheSameObject) {
  SceneObject& other = scene.CreateObject("Other");
  int legs = 0;
  std::vector<float> otherScales;
  // Each leg ends by stopping everything on the object and starting the next
  // leg back; it also starts tweens on another object to grow the list.
  std::function<void()> next = [&] {
    ++legs;
    // The first time this also removes the slow scale tween on the same object. The new leg is
    // started after it, since otherwise the stop would take it as well.
    tweens.Stop(obj);
    if (legs == 4) return;
    // The targets are 0, 10 and 0 after the first, second and third leg. The fourth call returns
    // above and starts nothing, which ends the chain.
    const float to = legs % 2 == 1 ? 0.0f : 10.0f;
    tweens.MoveTo(script, obj, {.x = to},
                  {.time = 0.25f, .ease = Ease::Linear, .onComplete = next});
    // Twenty additions at once make it likely that the list has to move its storage during the
    // tick, which would break an engine that keeps a reference into it.
    for (int i = 0; i < 20; ++i) tweens.ValueTo(script, other, 0, 1, {.time = 0.1f});
  };
  tweens.MoveTo(script, obj, {.x = 10.0f},
                {.time = 0.25f, .ease = Ease::Linear, .onComplete = next});
  tweens.ScaleTo(script, obj, {.x = 5.0f}, {.time = 10.0f, .ease = Ease::Linear});
  Step();
  Steps(15);  // first leg done; the scale tween was stopped by it
  EXPECT_EQ(legs, 1);
  EXPECT_EQ(T(obj).Position().x, 10.0f);
  // The scale tween had at most 0.25 s of its 10 s, so 1 + 4 * 0.025 = 1.1 is the upper limit. It
  // is kept to check later that it did not move again.
  const float scale = T(obj).LocalScale().x;
  EXPECT_GT(scale, 1.0f);
  EXPECT_LE(scale, 1 + 4 * 0.025 + 1e-4);
  // Eight of 15 frames into the way back x is about 4.67. So the tick in which the leg was started
  // counted as its joining frame, and the chain loses no frame between legs.
  Steps(8);
  EXPECT_NEAR(T(obj).Position().x, 10 - 10 * 8 / 15.0, 1e-3);  // started from where it ended
  Steps(7);
  EXPECT_EQ(legs, 2);
  EXPECT_EQ(T(obj).Position().x, 0.0f);
  // Thirty frames hold the third and fourth leg, 15 each.
  Steps(30);
  EXPECT_EQ(legs, 4);
  EXPECT_EQ(T(obj).Position().x, 0.0f);
  EXPECT_EQ(T(obj).LocalScale().x, scale);
  EXPECT_FALSE(tweens.IsTweening(obj));
  // The filler tweens last 0.1 s, or 6 frames, so none of them can be left after this.
  Steps(10);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  EXPECT_TRUE(Errors().empty());
}

// A stop during the tick must take effect at once for tweens that have not had their turn, and
// must not make the walk skip a neighbour. The same scene is repeated for the four kinds of stop.
TEST_F(TweenTest, CallbacksMayStopTweensMidFrame) {
  using StopFn = std::function<void(TweenEngine&, SceneObject&, TweenId)>;
  struct Case {
    const char* name;
    StopFn stop;
  };
  const Case cases[] = {
      {"object", [](TweenEngine& e, SceneObject& o, TweenId) { e.Stop(o); }},
      {"object and name", [](TweenEngine& e, SceneObject& o, TweenId) { e.Stop(o, "victim"); }},
      {"name", [](TweenEngine& e, SceneObject&, TweenId) { e.StopByName("victim"); }},
      {"id", [](TweenEngine& e, SceneObject&, TweenId id) { e.Stop(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four tweens advance in one frame; the second one's update stops the
    // first (already advanced), the third (not yet) and itself. The fourth
    // must still advance in that same frame.
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = scene.CreateObject("B");
    SceneObject& v = scene.CreateObject("C");
    SceneObject& d = scene.CreateObject("D");
    int aUpdates = 0, bUpdates = 0, cUpdates = 0, dUpdates = 0, completed = 0;
    // Declared ahead of the tween because its own callback refers to it. The value is filled in
    // when the call returns, before a tick can run the callback.
    TweenId self = 0;
    const TweenId first = tweens.MoveTo(script, a, {.x = 1.0f},
                                        {.name = "victim", .onUpdate = [&](float) { ++aUpdates; }});
    // Also declared early, for the same reason: the callback of the second tween refers to it
    // before the third tween exists.
    TweenId third = 0;
    self = tweens.MoveTo(script, b, {.x = 1.0f},
                         {.onUpdate =
                              [&](float) {
                                // Two ordinary updates go by first, so that the stops come in a
                                // frame in which the tweens are already moving.
                                if (++bUpdates < 3) return;
                                c.stop(tweens, a, first);
                                c.stop(tweens, v, third);
                                tweens.Stop(self);
                              },
                          .onComplete = [&] { ++completed; }});
    third = tweens.MoveTo(script, v, {.x = 1.0f},
                          {.name = "victim", .onUpdate = [&](float) { ++cUpdates; }});
    tweens.MoveTo(script, d, {.x = 1.0f}, {.onUpdate = [&](float) { ++dUpdates; }});
    Step();
    // In the third moving frame the first tween has had its turn and stands at 3, and the third
    // has not and stays at 2. The fourth is undisturbed and reaches 5.
    Steps(5);
    EXPECT_EQ(aUpdates, 3);
    EXPECT_EQ(bUpdates, 3);
    EXPECT_EQ(cUpdates, 2);
    EXPECT_EQ(dUpdates, 5);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    EXPECT_TRUE(tweens.IsTweening(d));
    // The fourth tween has most of its second left, and its callback refers to a counter of this
    // pass.
    tweens.Stop(d);
  }
}

// The last update and the completion belong to the same tick. The engine therefore has to look
// again after the update, since the callback may have stopped the tween or destroyed its target or
// owner.
TEST_F(TweenTest, ATweenEndedDuringItsLastUpdateDoesNotComplete) {
  struct Case {
    const char* name;
    std::function<void(TweenEngine&, TweenId, SceneObject& target, Component& owner)> end;
  };
  const Case cases[] = {
      {"stopped", [](TweenEngine& e, TweenId id, SceneObject&, Component&) { e.Stop(id); }},
      {"target destroyed", [](TweenEngine&, TweenId, SceneObject& t, Component&) { t.Destroy(); }},
      {"owner destroyed", [](TweenEngine&, TweenId, SceneObject&, Component& c) { c.Destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& target = scene.CreateObject("Target");
    auto& probe = scene.CreateObject("Owner").AddComponent<Probe>();
    int completed = 0;
    float last = 0;
    TweenId id = 0;
    id = tweens.ValueTo(probe, target, 0, 1,
                        {.time = 0.05f,
                         .onUpdate =
                             [&](float v) {
                               last = v;
                               // Comparing floats for equality works here because the last update
                               // delivers the target value itself. The tween takes 3 moving
                               // frames.
                               if (v == 1.0f) c.end(tweens, id, target, probe);
                             },
                         .onComplete = [&] { ++completed; }});
    Step();
    Steps(5);
    // Makes sure that the last update did happen. Without it the test would also pass if the tween
    // had been dropped too early.
    EXPECT_EQ(last, 1.0f);
    EXPECT_EQ(completed, 0);
  }
}

// Destroying an object marks it at once and removes it at the end of the frame. The tween must be
// dropped in both states, and also when the object goes because its parent does.
TEST_F(TweenTest, ADestroyedTargetDropsItsTweenSilently) {
  struct Case {
    const char* name;
    bool destroyParent;
    bool flush;  // destroyed at the end of the frame, or only asked for
  };
  const Case cases[] = {
      {"object, pending", false, false},
      {"object, gone", false, true},
      {"parent, pending", true, false},
      {"parent, gone", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("C", &parent);
    int updates = 0, completed = 0;
    tweens.MoveTo(
        script, child, {.x = 5.0f},
        {.time = 0.1f, .onUpdate = [&](float) { ++updates; }, .onComplete = [&] { ++completed; }});
    Step();
    Step();
    ASSERT_EQ(updates, 1);
    (c.destroyParent ? parent : child).Destroy();
    if (c.flush) world.FlushDestroyed();
    // Asked before another tick has run: a tween whose target is merely marked for destruction no
    // longer counts as active.
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // A tick without a flush after it, so in the pending cases the engine meets a target that is
    // marked but still there. The steps that follow flush it.
    clock.BeginFrame(kFrame);
    tweens.Tick();
    // Ten frames are more than the 6 the whole tween would have taken, so a survivor would have
    // completed by now.
    Steps(10);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completed, 0);
  }
  EXPECT_TRUE(Errors().empty());
}

// The owner is a component on another object than the target. The target lives on, so what drops
// the tween here can only be the end of its owner.
TEST_F(TweenTest, AGoneOwnerDropsTheTweenWithoutCallbacks) {
  struct Case {
    const char* name;
    bool destroyObject;  // the owner's object rather than the component
    bool flush;
  };
  const Case cases[] = {
      {"component, pending", false, false},
      {"component, gone", false, true},
      {"its object, pending", true, false},
      {"its object, gone", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& target = scene.CreateObject("Target");
    SceneObject& owner = scene.CreateObject("Owner");
    auto& probe = owner.AddComponent<Probe>();
    // The callbacks add 1 when the owner reports itself enabled and 100 otherwise, so a call on a
    // disabled owner would stand out in the totals.
    int updates = 0, completed = 0;
    // The callbacks reach into their owner, as a script's do: called after it
    // was freed, they would read freed memory.
    tweens.MoveTo(
        probe, target, {.x = 5.0f},
        {.time = 0.1f,
         .ease = Ease::Linear,
         .onUpdate = [&updates, &probe](float) { updates += probe.IsEnabled() ? 1 : 100; },
         .onComplete = [&completed, &probe] { completed += probe.IsEnabled() ? 1 : 100; }});
    Step();
    Step();
    ASSERT_EQ(updates, 1);
    const float x = T(target).Position().x;
    if (c.destroyObject)
      owner.Destroy();
    else
      probe.Destroy();
    if (c.flush) world.FlushDestroyed();
    // The target still exists, but the tween on it is already reported as gone, before the next
    // tick.
    EXPECT_FALSE(tweens.IsTweening(target));
    clock.BeginFrame(kFrame);
    tweens.Tick();
    Steps(10);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completed, 0);
    // The tween must let go of the target where it was when the owner went, without a last jump to
    // the end.
    EXPECT_EQ(T(target).Position().x, x);
  }
}

// ValueTo changes no transform. The object given to it is checked at the end to have kept its
// position and scale.
TEST_F(TweenTest, ValueToReportsItsValuesAndEndsExactlyOnTheTarget) {
  // Chosen so that from + (to - from) * 1 misses `to` in floats.
  constexpr float kFrom = 0.7f;
  constexpr float kTo = 0.1f;
  std::vector<float> values;
  // Starts outside the range from 0.1 to 0.7, so an uncalled completion cannot look like a correct
  // one.
  float valueAtComplete = -1;
  T(obj).SetLocalPosition({1, 2, 3});
  tweens.ValueTo(script, obj, kFrom, kTo,
                 {.time = 0.5f,
                  .ease = Ease::InOutCubic,
                  .onUpdate = [&](float v) { values.push_back(v); },
                  .onComplete = [&] { valueAtComplete = values.back(); }});
  Step();
  // More frames than the tween needs. The 30 values show that the updates stop with it.
  Steps(40);
  ASSERT_EQ(values.size(), 30u);
  // The last value is left out of this loop because it has a stricter check: it must equal the
  // target exactly, not within 1e-4.
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const double t = (i + 1) / 30.0;
    const double eased = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    EXPECT_NEAR(values[i], kFrom + (kTo - kFrom) * eased, 1e-4) << "frame " << i + 1;
  }
  EXPECT_EQ(values.back(), kTo);
  // The completion reads the newest value, which proves that the last update is delivered before
  // it.
  EXPECT_EQ(valueAtComplete, kTo);
  EXPECT_EQ(T(obj).LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(T(obj).LocalScale(), Vector3::One());
}

// An exception from a callback must not leave the tick. It costs the throwing tween its life, is
// logged once, and leaves a second tween on the same object alone.
TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndDropsOnlyItsTween) {
  struct Case {
    const char* name;
    bool inUpdate;  // else in onComplete
    bool standardException;
  };
  const Case cases[] = {
      {"update, std", true, true},
      {"update, other", true, false},
      {"complete, std", false, true},
      {"complete, other", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the four cases, so it is emptied for the count of exactly one error
    // below.
    sink->Clear();
    SceneObject& o = scene.CreateObject("Thrower");
    int updates = 0, completed = 0, bystander = 0;
    // An int is not derived from std::exception, so the engine needs a handler for other types as
    // well, and that one has no message text to log.
    auto fail = [&] {
      if (c.standardException) throw std::runtime_error("boom");
      throw 42;
    };
    tweens.MoveTo(script, o, {.x = 5.0f},
                  {.time = 0.05f,
                   .name = "faulty",
                   .onUpdate =
                       [&](float) {
                         ++updates;
                         if (c.inUpdate) fail();
                       },
                   .onComplete =
                       [&] {
                         ++completed;
                         if (!c.inUpdate) fail();
                       }});
    tweens.ValueTo(script, o, 0, 1, {.time = 0.2f, .onUpdate = [&](float) { ++bystander; }});
    Step();
    Steps(20);
    // The tween lasts 3 moving frames. If its update throws it is dropped after 1, and if its
    // completion throws all 3 updates have happened.
    EXPECT_EQ(updates, c.inUpdate ? 1 : 3);
    EXPECT_EQ(completed, c.inUpdate ? 0 : 1);
    // The second tween runs for 0.2 s, or 12 frames, and must receive each of them in spite of the
    // failure next to it.
    EXPECT_EQ(bystander, 12);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The tween's name has to be in the message, since that tells a script author which of many
    // tweens failed.
    EXPECT_NE(errors[0].find("faulty"), std::string::npos) << errors[0];
    if (c.standardException) {
      EXPECT_NE(errors[0].find("boom"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(tweens.ActiveCount(), 0u);
  }
}

// The x axis runs from 10 to 110 in half a second. A z value is passed on purpose: it must be
// ignored without refusing the call.
TEST_F(TweenTest, AnAnchoredPositionMovesOnlyItsGivenAxes) {
  // The last argument asks for an object with a RectTransform. Without one the pointer
  // dereferenced below would be null.
  SceneObject& card = scene.CreateObject("Card", nullptr, true);
  RectTransform& rect = *card.GetRectTransform();
  rect.SetAnchoredPosition({10, 20});
  const TweenId id = tweens.MoveAnchoredTo(script, card, {.x = 110.0f, .z = 9.0f},
                                           {.time = 0.5f, .ease = Ease::Linear});
  // The engine returns 0 when it refuses a tween, as it does for the plain object at the end of
  // this test.
  ASSERT_NE(id, 0u);
  Step();
  Steps(15);  // a quarter of a second in: halfway
  EXPECT_NEAR(rect.AnchoredPosition().x, 60, 1e-3);
  EXPECT_EQ(rect.AnchoredPosition().y, 20);
  Steps(20);
  EXPECT_EQ(rect.AnchoredPosition().x, 110);
  EXPECT_EQ(rect.AnchoredPosition().y, 20);
  EXPECT_EQ(T(card).LocalPosition().z, 0) << "an anchored position has no depth";

  // A plain object has no anchored position: refused with a clear error.
  EXPECT_EQ(tweens.MoveAnchoredTo(script, obj, {.x = 1.0f}), 0u);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("has no RectTransform"), std::string::npos) << Errors()[0];
}

// A routine that awaits a tween's end and records what it was told.
Routine AwaitTween(TweenEngine* tweens, TweenId id, std::vector<std::string>* seen) {
  // The engine and the list are passed as pointers, which the coroutine copies into its own frame.
  // What they point to must live until the routine has finished.
  const bool ended = co_await tweens->WhenDone(id);
  seen->push_back(ended ? "ended" : "cut");
}

// The routine gets true for a tween that ran to its end and false for one that was stopped or lost
// its target. The frame count also fixes when it is resumed.
TEST_F(TweenTest, ARoutineAwaitingATweenHearsHowItEnded) {
  struct Case {
    const char* name;
    std::function<void(TweenEngine&, TweenId, SceneObject& target)> interrupt;  // at 0.25 s
    const char* expected;
    // A full run takes 1 joining and 30 moving frames, and the routine tick of frame 32 resumes. A
    // stop before frame 16 is heard in that frame's routine tick. A destroyed target is noticed in
    // the tween tick of frame 16, so frame 17 resumes.
    int resumeFrame;  // frames after the start when the routine goes on
  };
  const Case cases[] = {
      {"runs to its end", [](TweenEngine&, TweenId, SceneObject&) {}, "ended", 32},
      {"stopped", [](TweenEngine& e, TweenId id, SceneObject&) { e.Stop(id); }, "cut", 16},
      {"target destroyed", [](TweenEngine&, TweenId, SceneObject& t) { t.Destroy(); }, "cut", 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& target = scene.CreateObject("Target");
    std::string order;
    const TweenId id =
        tweens.MoveTo(script, target, {.x = 1.0f},
                      {.time = 0.5f, .onComplete = [&order] { order += "complete "; }});
    std::vector<std::string> seen;
    // Runs the routine up to its wait straight away. The last check of this test relies on that,
    // since no step follows it.
    routines.Start(script, AwaitTween(&tweens, id, &seen));
    int frame = 0;
    // The limit of 40 keeps a routine that is never resumed from hanging the test. It then fails
    // on the empty list.
    for (; frame < 40 && seen.empty(); ++frame) {
      if (frame == 15) c.interrupt(tweens, id, target);
      Step();
    }
    EXPECT_EQ(seen, std::vector<std::string>{c.expected});
    EXPECT_EQ(frame, c.resumeFrame);
    // The completion callback belongs to the natural end alone, so a cut tween leaves this string
    // empty.
    EXPECT_EQ(order, std::string(c.expected) == "ended" ? "complete " : "");
  }
  // Asked for after its end, or for no tween at all: answered at once.
  std::vector<std::string> seen;
  routines.Start(script, AwaitTween(&tweens, 0, &seen));
  EXPECT_EQ(seen, std::vector<std::string>{"cut"});
}

// The waiting routine belongs to one component and the tween to another. Destroying the first must
// remove the routine while the tween carries on to its end.
TEST_F(TweenTest, ARoutineWhoseOwnerGoesFirstIsNeverResumedByItsTween) {
  SceneObject& holder = scene.CreateObject("Holder");
  Probe& waiter = holder.AddComponent<Probe>();
  const TweenId id = tweens.MoveTo(script, obj, {.x = 1.0f}, {.time = 0.2f});
  std::vector<std::string> seen;
  routines.Start(waiter, AwaitTween(&tweens, id, &seen));
  Step();
  holder.Destroy();
  // The tween needs 12 moving frames, so it ends well inside these 30 and would then wake the
  // routine if it were still registered.
  Steps(30);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(T(obj).Position().x, 1.0f) << "the tween itself belongs to another script";
  EXPECT_EQ(routines.RunningCount(), 0u);
}

}  // namespace
}  // namespace engine
