// The notification centre: delivery at once, to live observers only, once per
// registration, and safe against observers that change the list mid-post.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/World.h"

namespace {

class Listener : public engine::Component {
  ENGINE_COMPONENT(Listener)
};

struct EventsFixture : ::testing::Test {
  EventsFixture() { log.AddSink(capture); }

  Listener& MakeListener(const std::string& name) {
    return scene.CreateObject(name).AddComponent<Listener>();
  }

  std::shared_ptr<engine::CaptureLogSink> capture = std::make_shared<engine::CaptureLogSink>();
  engine::Log log;
  engine::World world{log};
  engine::Scene& scene = world.CreateScene("Test");
  engine::NotificationCenter center{log};
  std::vector<std::string> calls;
};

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

TEST_F(EventsFixture, OnlyObserversOfThatNameThatStillExistAreCalled) {
  Listener& a = MakeListener("A");
  Listener& b = MakeListener("B");
  Listener& c = MakeListener("C");
  center.AddObserver(a, "OnUnitTap", [&](const auto&) { calls.push_back("A"); });
  center.AddObserver(b, "OnUnitTap", [&](const auto&) { calls.push_back("B"); });
  center.AddObserver(c, "OnBaseTap", [&](const auto&) { calls.push_back("C"); });

  b.Owner().Destroy();
  world.FlushDestroyed();
  center.Post(nullptr, "OnUnitTap");

  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
  EXPECT_EQ(center.ObserverCount("OnUnitTap"), 1u);
}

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

  calls.clear();
  center.Post(nullptr, "OnTimerUp");
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "Late"}));
}

TEST_F(EventsFixture, RemoveObserverByNameKeepsTheOtherNames) {
  Listener& a = MakeListener("A");
  center.AddObserver(a, "OnNextGame", [&](const auto&) { calls.push_back("next"); });
  center.AddObserver(a, "OnReplayGame", [&](const auto&) { calls.push_back("replay"); });

  center.RemoveObserver(a, "OnNextGame");
  center.Post(nullptr, "OnNextGame");
  center.Post(nullptr, "OnReplayGame");

  EXPECT_EQ(calls, (std::vector<std::string>{"replay"}));
}

TEST_F(EventsFixture, AThrowingObserverIsLoggedAndTheOthersStillHearIt) {
  Listener& a = MakeListener("A");
  Listener& b = MakeListener("B");
  center.AddObserver(a, "OnPopupTap", [](const auto&) { throw std::runtime_error("broken"); });
  center.AddObserver(b, "OnPopupTap", [&](const auto&) { calls.push_back("B"); });

  center.Post(nullptr, "OnPopupTap");

  EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
  ASSERT_EQ(capture->Messages(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(capture->Messages(engine::LogLevel::Error)[0].find("broken"), std::string::npos);
}

}  // namespace
