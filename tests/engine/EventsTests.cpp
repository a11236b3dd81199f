// The notification centre: delivery at once, to live observers only, once per
// registration, and safe against observers that change the list mid-post.
// Button clicks: an action runs only while its owner lives, and one that
// throws is logged while the game goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/events/NotificationCenter.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace {

// Has no behaviour of its own: it gives an observer or a sender an identity and a lifetime, which
// is what the notification centre goes by.
class Listener : public engine::Component {
  ENGINE_COMPONENT(Listener)
};

// A world and a notification centre without an application, so no frame runs by itself: a test
// must call FlushDestroyed to have destroyed objects freed. Handlers append to calls, which
// records both who was called and in what order.
struct EventsFixture : ::testing::Test {
  EventsFixture() { log.AddSink(capture); }

  Listener& MakeListener(const std::string& name) {
    return scene.CreateObject(name).AddComponent<Listener>();
  }

  std::shared_ptr<engine::CaptureLogSink> capture = std::make_shared<engine::CaptureLogSink>();
  // Must stay above world and center, as both are constructed from it and members are initialised
  // in the order they are declared.
  engine::Log log;
  engine::World world{log};
  engine::Scene& scene = world.CreateScene("Test");
  engine::NotificationCenter center{log};
  std::vector<std::string> calls;
};

// No frame or flush comes between Post and the checks, so a queued delivery would fail here. The
// handler reads two different things called name: n.name is the notification's own, while
// Get("name") looks up a key in the posted data and finds "won".
TEST_F(EventsFixture, DeliversBeforePostReturnsWithSenderAndData) {
  Listener& a = MakeListener("A");
  Listener& sender = MakeListener("Sender");
  std::string seenName, seenValue;
  engine::Object* seenSender = nullptr;
  center.AddObserver(a, "OnBackToMap", [&](const engine::Notification& n) {
    seenName = n.name;
    seenValue = n.Get("name");
    seenSender = n.sender.Get();
  });

  center.Post(sender, "OnBackToMap", engine::NotificationData{{"name", "won"}});

  EXPECT_EQ(seenName, "OnBackToMap");
  EXPECT_EQ(seenValue, "won");
  EXPECT_EQ(seenSender, &sender);
}

// Four observers cover four cases: A is live, B is already freed, C listens to another name, and D
// is marked for destruction but not yet flushed. One call and a count of 1 show that the pending D
// is left out of both.
TEST_F(EventsFixture, OnlyObserversOfThatNameThatStillExistAreCalled) {
  Listener& a = MakeListener("A");
  Listener& b = MakeListener("B");
  Listener& c = MakeListener("C");
  Listener& d = MakeListener("D");
  center.AddObserver(a, "OnUnitTap", [&](const auto&) { calls.push_back("A"); });
  center.AddObserver(b, "OnUnitTap", [&](const auto&) { calls.push_back("B"); });
  center.AddObserver(c, "OnBaseTap", [&](const auto&) { calls.push_back("C"); });
  center.AddObserver(d, "OnUnitTap", [&](const auto&) { calls.push_back("D"); });

  // Destroys the whole object, and the flush then frees it with its component, so b must not be
  // touched after that. For d, below, just the component is destroyed.
  b.Owner().Destroy();
  world.FlushDestroyed();
  d.Destroy();  // being destroyed: gone at the end of this frame, and not called meanwhile
  // A post needs no sender; null is accepted.
  center.Post(nullptr, "OnUnitTap");

  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
  EXPECT_EQ(center.ObserverCount("OnUnitTap"), 1u);
}

// The key is the pair of observer and name. The list goes from A1, B to A2, B: the third call
// swaps the handler in A's slot and doesn't append a new one.
TEST_F(EventsFixture, SecondRegistrationReplacesTheHandlerAndDeliversOnce) {
  Listener& a = MakeListener("A");
  Listener& b = MakeListener("B");
  center.AddObserver(a, "OnSpeakerTap", [&](const auto&) { calls.push_back("A1"); });
  center.AddObserver(b, "OnSpeakerTap", [&](const auto&) { calls.push_back("B"); });
  center.AddObserver(a, "OnSpeakerTap", [&](const auto&) { calls.push_back("A2"); });

  center.Post(nullptr, "OnSpeakerTap");

  // Replaced in place: A keeps its place before B.
  EXPECT_EQ(calls, (std::vector<std::string>{"A2", "B"}));
}

// In the first post A removes B and adds Late; B is skipped at once, but Late has to wait, leaving
// just "A". In the second post A runs again, and adding Late once more merely replaces its
// handler, so the result is "A", "Late" with Late called once.
TEST_F(EventsFixture, ChangesDuringAPostApplyToLaterPosts) {
  Listener& a = MakeListener("A");
  Listener& b = MakeListener("B");
  Listener& late = MakeListener("Late");
  center.AddObserver(a, "OnTimerUp", [&](const auto&) {
    calls.push_back("A");
    center.RemoveObserver(b);  // removed before its turn: not called
    center.AddObserver(late, "OnTimerUp", [&](const auto&) { calls.push_back("Late"); });
  });
  center.AddObserver(b, "OnTimerUp", [&](const auto&) { calls.push_back("B"); });

  center.Post(nullptr, "OnTimerUp");
  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));

  // Cleared so that the second comparison shows the second post alone.
  calls.clear();
  center.Post(nullptr, "OnTimerUp");
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "Late"}));
}

TEST_F(EventsFixture, RemoveObserverByNameKeepsTheOtherNames) {
  Listener& a = MakeListener("A");
  center.AddObserver(a, "OnNextGame", [&](const auto&) { calls.push_back("next"); });
  center.AddObserver(a, "OnReplayGame", [&](const auto&) { calls.push_back("replay"); });

  // With a name given, one registration goes; the form without a name, used on B in the test
  // above, takes the observer itself.
  center.RemoveObserver(a, "OnNextGame");
  center.Post(nullptr, "OnNextGame");
  center.Post(nullptr, "OnReplayGame");

  EXPECT_EQ(calls, (std::vector<std::string>{"replay"}));
}

// The thrower is registered first, so B is reached only if Post catches the exception and carries
// on down the list.
TEST_F(EventsFixture, AThrowingObserverIsLoggedAndTheOthersStillHearIt) {
  Listener& a = MakeListener("A");
  Listener& b = MakeListener("B");
  center.AddObserver(a, "OnPopupTap", [](const auto&) { throw std::runtime_error("broken"); });
  center.AddObserver(b, "OnPopupTap", [&](const auto&) { calls.push_back("B"); });

  center.Post(nullptr, "OnPopupTap");

  EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
  // Fatal if the count is wrong, because the next line indexes the first message.
  ASSERT_EQ(capture->Messages(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(capture->Messages(engine::LogLevel::Error)[0].find("broken"), std::string::npos);
}

}  // namespace

// ------------------------------------------------------------------ button clicks

namespace {

// The script behind a button: counts its clicks and may fail at one.
class Clicker : public engine::Behaviour {
  ENGINE_COMPONENT(Clicker)

 public:
  // The count goes up before the throw, so a failing click is still counted. With failAt at 1 the
  // first click throws and the second, at 2, passes.
  void Clicked() {
    ++clicks;
    // As PlayNewSound does for a sound without a clip.
    if (clicks == failAt) throw std::runtime_error("Audio clip is null");
  }
  int clicks = 0;
  // The number of the click that throws; 0 means none, since clicks is at least 1 when compared.
  int failAt = 0;
};

// A headless application with one button on a canvas, tapped through the
// pointer as a player would.
struct ButtonFixture : ::testing::Test {
  // Builds the smallest scene in which a pointer can reach a button: a camera, a canvas, and a
  // child with a size, an image and the button. The script sits on a separate object, so it can be
  // destroyed while the button lives on.
  ButtonFixture() {
    app.AttachPlatform(&platform);
    app.GetLog().AddSink(capture);
    engine::Scene& scene = app.GetWorld().CreateScene("Menu");
    scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
    engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& object = canvas.CreateChild("Play", true);
    object.GetRectTransform()->sizeDelta = {300, 120};
    object.AddComponent<engine::Image>();
    button = &object.AddComponent<engine::Button>();
    clicker = &scene.CreateObject("Script").AddComponent<Clicker>();
    // Registered through the clicker, which makes it the owner of the action. The lambda holds a
    // raw pointer, so it is valid only because the action stops being called when its owner goes.
    clicker->OnClick(*button, [c = clicker] { c->Clicked(); });
    // One frame passes before a test sends its first tap.
    app.Step(1);
  }
  // Press and release are both fed before the step, so a single frame handles the whole click.
  // Canvas point (0, 0) lies on the button and is converted to screen pixels because the pointer
  // works in those. Each tap advances the frame count by one.
  void Tap() {
    const engine::Vector2 screen = app.GetLetterbox().CanvasToScreen({0, 0});
    app.GetInput().PointerDown(screen);
    app.GetInput().PointerUp(screen);
    app.Step(1);
  }

  // Declared before app, which is given a pointer to it; members are destroyed in reverse order,
  // so the platform outlives the application.
  engine::HeadlessPlatform platform{960, 540};
  engine::Application app;
  std::shared_ptr<engine::CaptureLogSink> capture = std::make_shared<engine::CaptureLogSink>();
  // Borrowed, like clicker below: the scene owns both, and they dangle once their objects are
  // freed.
  engine::Button* button = nullptr;
  Clicker* clicker = nullptr;
};

TEST_F(ButtonFixture, AThrowingClickActionIsLoggedAndTheGameGoesOn) {
  clicker->failAt = 1;
  // The tap takes one frame and the later step three, hence the expected before + 4; an exception
  // that escaped the frame would break this.
  const std::int64_t before = app.GetClock().FrameCount();
  Tap();
  EXPECT_EQ(clicker->clicks, 1);
  const auto errors = capture->Messages(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Audio clip is null"), std::string::npos) << errors[0];
  // The message must also carry the button's path, so that a log reader can tell which button
  // failed.
  EXPECT_NE(errors[0].find("Canvas/Play"), std::string::npos) << errors[0];
  app.Step(3);
  EXPECT_EQ(app.GetClock().FrameCount(), before + 4) << "the frames after it run";
  Tap();
  EXPECT_EQ(clicker->clicks, 2) << "the button still works";
}

// The owner's whole object is destroyed, and from the next step on the clicker pointer is invalid,
// so the checks look at the log and the button instead.
TEST_F(ButtonFixture, AClickWhoseOwnerIsGoneCallsNothing) {
  clicker->Owner().Destroy();
  app.Step(1);  // the script is freed at the end of that frame
  Tap();        // calling it now would read freed memory
  EXPECT_TRUE(capture->Messages(engine::LogLevel::Error).empty());
  // The button itself is still usable, so the tap came to nothing because the action's owner is
  // gone and not because the button was switched off.
  EXPECT_TRUE(button->IsInteractable());
}

}  // namespace
