// The touch dispatcher on a world object with a hit area, driven the way a
// finger drives it: the harness's pointer fed to Input between frames of a
// headless game, delivered by its event system.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/TouchDispatcher.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/PointerHandlers.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using Strings = std::vector<std::string>;

// Hears the three names and writes each as "<name>" or "<name>{name=<value>}".
class Listener : public engine::Behaviour {
  ENGINE_COMPONENT(Listener)

 public:
  // The sender is compared by object pointer, so the caller passes the scene object that the
  // notifications should name, not the component on it.
  void Listen(engine::Object* expectedSender) {
    for (const char* name : {"Down", "Drag", "Up"})
      Observe(name, [this, expectedSender](const engine::Notification& n) {
        // A mismatch only sets this flag and the entry is still recorded, so order and sender can
        // be checked separately. Nothing clears the flag: one wrong sender among several right
        // ones still fails the test.
        if (n.sender.GetObjectPointer() != expectedSender) wrongSender = true;
        std::string entry = n.name;
        // Without data the entry stays the bare name, while an empty map would give "Up{}", so the
        // comparison tells the two apart. An Up with name set to won becomes "Up{name=won}".
        if (n.data) {
          entry += "{";
          // Pairs are joined without a separator, which stays readable only while a notification
          // carries a single pair, as in the cases below.
          for (const auto& [key, value] : *n.data) entry += key + "=" + value;
          entry += "}";
        }
        heard.push_back(entry);
      });
  }
  Strings heard;
  bool wrongSender = false;
};

// A parent that drags, as a scroll view around a tappable object would.
class DragProbe : public engine::Behaviour, public engine::DragHandler {
  ENGINE_COMPONENT(DragProbe)

 public:
  void OnDrag(const engine::PointerEventData&) override { ++drags; }
  // Counts on the parent, so a test can tell whether drags that start on its child arrive here as
  // well.
  int drags = 0;
};

enum class Gesture {
  Tap,             // press and release on the object
  Drag,            // press on it, two moves of 30 px, release there
  DragThenHold,    // press on it, one move of 30 px, three frames held still, release
  QuickDrag,       // press on it, two moves of 30 px within one frame, release there
  Nudge,           // press on it, a move of 5 px (under the drag threshold), release
  ReleaseOutside,  // press on it, move away, release away
  PressOutside,    // press away, move onto it, release on it
};

// The cases fill this by position, so the field order matters: the neighbouring bools would swap
// meaning without a compile error if one were moved or inserted.
struct DispatchCase {
  const char* name;
  Gesture gesture;
  bool trackTapDown = false, trackTapDrag = false, trackTapUp = true;
  const char* dataParam = "";
  bool affectedByPause = true;
  // The answer the game gives when asked whether it is paused; affectedByPause is the dispatcher's
  // own setting.
  bool paused = false;
  Strings expected;
};

// GoogleTest finds this through the argument's namespace and prints the case by name in its
// messages. It has to stay in the same namespace as DispatchCase.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class TouchDispatcherTest : public ::testing::Test {
 protected:
  TouchDispatcherTest() {
    auto& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.AddComponent<engine::Camera>();
    cameraObject.GetTransform().SetLocalPosition({0, 0, -10});
    // The gesture points depend on this size: the moves up to x = 60 are meant to stay on the
    // object, and (600, 300) to miss it.
    target.AddComponent<engine::BoxHitArea>().size = {200, 200};
    dispatcher = &target.AddComponent<TouchDispatcher>();
    dispatcher->touchDownEventToDispatch = "Down";
    dispatcher->touchDragEventToDispatch = "Drag";
    dispatcher->touchUpEventToDispatch = "Up";
    listener = &scene.CreateObject("Controller").AddComponent<Listener>();
    // Listening starts before any gesture, so the first press is heard too.
    listener->Listen(&target);
    game.Frames(1);
  }

  // At points in canvas units (origin at the centre, y up), a frame each,
  // through the harness's pointer as the platform feeds it.
  void Down(engine::Vector2 at) { game.PressAt(at); }
  void Move(engine::Vector2 at) { game.MoveTo(at); }
  void Up(engine::Vector2 at) { game.ReleaseAt(at); }
  // Each gesture ends with a release, so no press is left held when it returns. Its moves are
  // absolute points, not steps: the second move to 60 lies 30 beyond the first.
  void Perform(Gesture gesture) {
    const engine::Vector2 on{0, 0}, away{600, 300};
    switch (gesture) {
      case Gesture::Tap:
        Down(on);
        Up(on);
        break;
      case Gesture::Drag:
        Down(on);
        Move({30, 0});
        Move({60, 0});
        Up({60, 0});
        break;
      case Gesture::DragThenHold:
        Down(on);
        Move({30, 0});
        // Frames pass with the pointer down but no new move. The case expects a single Drag, so a
        // dispatcher that posted on each held frame would fail here.
        game.Frames(3);
        Up({30, 0});
        break;
      case Gesture::QuickDrag:
        Down(on);
        // Feeds Input directly because Move would run a frame. Input takes screen points, hence
        // the conversion. The move to 60 then follows before the frame runs, so both moves fall
        // into one frame and one Drag is expected.
        game.App().GetInput().PointerMove(
            game.Driver().CanvasToScreen({30, 0}));  // no frame between
        Move({60, 0});
        Up({60, 0});
        break;
      case Gesture::Nudge:
        Down(on);
        Move({5, 0});
        Up({5, 0});
        break;
      case Gesture::ReleaseOutside:
        Down(on);
        Move(away);
        Up(away);
        break;
      case Gesture::PressOutside:
        Down(away);
        Move(on);
        Up(on);
        break;
    }
  }

  // Must stay the first member: the scene is created from the game and the target from the scene,
  // and members are initialised in the order they are declared.
  game::test::GameHarness game{[] {
    game::test::HarnessOptions o;
    o.screen = false;  // nothing is drawn; the letterbox is the 1920 x 1080 reference
    return o;
  }()};
  engine::Scene& scene = game.CreateScene("Map");
  engine::SceneObject& target = scene.CreateObject("Node");
  TouchDispatcher* dispatcher = nullptr;
  Listener* listener = nullptr;
};

// Adds the parameter to the plain fixture, so the single test at the end can use the same setup
// without a case.
class TouchDispatcherGestures : public TouchDispatcherTest,
                                public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(TouchDispatcherGestures, PostsWhatItTracksWithTheObjectAsSender) {
  const DispatchCase& c = GetParam();
  dispatcher->trackTapDown = c.trackTapDown;
  dispatcher->trackTapDrag = c.trackTapDrag;
  dispatcher->trackTapUp = c.trackTapUp;
  dispatcher->dataParam = c.dataParam;
  dispatcher->affectedByPause = c.affectedByPause;
  const bool paused = c.paused;
  // Set for running cases as well as paused ones, so no case depends on a default answer. The
  // lambda holds its own copy of the bool and no reference to the case.
  GameRuntime::Answers().overrides.gamePaused = [paused] { return paused; };
  Perform(c.gesture);
  // Compares the whole list, so a missing, extra or misplaced notification fails. The case that
  // expects an empty list passes only if nothing at all was posted.
  EXPECT_EQ(listener->heard, c.expected);
  EXPECT_FALSE(listener->wrongSender);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchDispatcherGestures,
    ::testing::Values(
        DispatchCase{"DefaultsPostOnlyTheRelease",
                     Gesture::Tap,
                     false,
                     false,
                     true,
                     "",
                     true,
                     false,
                     {"Up"}},
        DispatchCase{
            "DefaultsIgnoreADrag", Gesture::Drag, false, false, true, "", true, false, {"Up"}},
        DispatchCase{"EverythingTracked",
                     Gesture::Drag,
                     true,
                     true,
                     true,
                     "",
                     true,
                     false,
                     {"Down", "Drag", "Drag", "Up"}},
        DispatchCase{"AHeldStillPointerIsNoDrag",
                     Gesture::DragThenHold,
                     false,
                     true,
                     true,
                     "",
                     true,
                     false,
                     {"Drag", "Up"}},
        DispatchCase{"TwoMovesInOneFramePostOneDrag",
                     Gesture::QuickDrag,
                     false,
                     true,
                     true,
                     "",
                     true,
                     false,
                     {"Drag", "Up"}},
        DispatchCase{"AMoveUnderTheThresholdIsNoDrag",
                     Gesture::Nudge,
                     true,
                     true,
                     true,
                     "",
                     true,
                     false,
                     {"Down", "Up"}},
        DispatchCase{
            "ReleaseUntracked", Gesture::Tap, true, false, false, "", true, false, {"Down"}},
        DispatchCase{"DataParamGoesWithTheRelease",
                     Gesture::Tap,
                     true,
                     false,
                     true,
                     "won",
                     true,
                     false,
                     {"Down", "Up{name=won}"}},
        DispatchCase{"PausedReleasePostsNothingButThePressStill",
                     Gesture::Drag,
                     true,
                     true,
                     true,
                     "",
                     true,
                     true,
                     {"Down", "Drag", "Drag"}},
        DispatchCase{"PauseIgnoredWhenNotAffected",
                     Gesture::Tap,
                     false,
                     false,
                     true,
                     "won",
                     false,
                     true,
                     {"Up{name=won}"}},
        DispatchCase{"ReleasedElsewhereStillPosts",
                     Gesture::ReleaseOutside,
                     false,
                     false,
                     true,
                     "",
                     true,
                     false,
                     {"Up"}},
        DispatchCase{"PressedElsewherePostsNothing",
                     Gesture::PressOutside,
                     true,
                     true,
                     true,
                     "",
                     true,
                     false,
                     {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) {
      // The name becomes the end of the test's full name, so GoogleTest needs it unique and made
      // of letters, digits and underscores only.
      return std::string(info.param.name);
    });

TEST_F(TouchDispatcherTest, ADragStillReachesTheScrollingParent) {
  auto& holder = scene.CreateObject("Content");
  // The target moves under the holder only here, after the fixture has set it up; the other tests
  // run with no drag handler above it.
  target.SetParent(&holder);
  auto& probe = holder.AddComponent<DragProbe>();
  // Only drag tracking is switched on. The Up expected below relies on the dispatcher tracking
  // releases by default, and the missing Down on it not tracking presses.
  dispatcher->trackTapDrag = true;
  Perform(Gesture::Drag);
  // Any drag reaching the parent is enough, while the dispatcher's own notifications are checked
  // exactly: tracking drags must not keep them from the parent.
  EXPECT_GT(probe.drags, 0);
  EXPECT_EQ(listener->heard, (Strings{"Drag", "Drag", "Up"}));
}

}  // namespace
