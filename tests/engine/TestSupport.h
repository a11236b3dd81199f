// Shared fixture for the object and time tests: one headless application
// stepped frame by frame through its real frame loop, a component that
// writes every lifecycle call it gets into a journal, and plain names for
// parameterised tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/Scheduler.h"

namespace engine::test {

// A parameterised test's name from any text, so names read plainly in every
// listing: words in upper camel case ("row upper left" -> RowUpperLeft),
// bytes outside ASCII as hex digits, nothing else; "Empty" for no text.
inline std::string TestName(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  bool upper = true;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
      upper = true;
    } else if (std::isalnum(c)) {
      out += upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      upper = false;
    } else {
      upper = true;
    }
  }
  return out.empty() ? "Empty" : out;
}

// A number in a test name: 0.25 -> "0p25", -1 -> "Minus1".
inline std::string TestNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value < 0 ? -value : value);
  std::string out = value < 0 ? "Minus" : "";
  for (const char* p = buffer; *p; ++p) out += *p == '.' ? 'p' : *p;
  return out;
}

// Writes "<tag>.<Callback>" into a journal for every lifecycle call; hooks
// let a test act from inside a callback.
class Recorder : public Component {
  ENGINE_COMPONENT(Recorder)

  Recorder() = default;
  Recorder(std::vector<std::string>* journal, std::string tag)
      : journal(journal), tag(std::move(tag)) {}

  std::vector<std::string>* journal = nullptr;
  std::string tag = "r";
  bool recordFixedUpdate = true;
  int updates = 0;
  int fixedUpdates = 0;
  float lastDeltaTime = -1;
  float lastFixedDeltaTime = -1;

  std::function<void(Recorder&)> onStart;
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onFixedUpdate;
  std::function<void(Recorder&)> onDestroy;

 protected:
  void OnCreate() override { Note("OnCreate"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    ++updates;
    if (const Clock* clock = FindClock()) lastDeltaTime = clock->DeltaTime();
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override {
    ++fixedUpdates;
    if (const Clock* clock = FindClock()) lastFixedDeltaTime = clock->DeltaTime();
    if (recordFixedUpdate) Note("FixedUpdate");
    if (onFixedUpdate) onFixedUpdate(*this);
  }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

 private:
  void Note(std::string_view what) {
    if (journal) journal->push_back(tag + "." + std::string(what));
  }
  const Clock* FindClock() const {
    World* world = GetWorld();
    return world ? world->Services().Find<Clock>() : nullptr;
  }
};

// One real application (virtual clock, null audio, no window) stepped
// frame by frame through its own frame loop, so the tests see the order the
// game sees. The journal is declared first: the world's shutdown still
// calls OnDestroy, which writes to it.
class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame60 = 1.0 / 60.0;

  EngineTest() { log.AddSink(sink); }

  // One frame of every phase of FramePhase.h.
  void Frame(double dt = kFrame60) {
    if (markFrames) journal.push_back("frame");
    app.RunFrame(dt);
  }
  void Frames(int count, double dt = kFrame60) {
    for (int i = 0; i < count; ++i) Frame(dt);
  }

  Recorder& AddRecorder(SceneObject& object, std::string tag) {
    return object.AddComponent<Recorder>(&journal, std::move(tag));
  }

  // The journal entries of one tag (and the frame markers, when on).
  std::vector<std::string> JournalOf(std::string_view tag) const {
    std::vector<std::string> out;
    const std::string prefix = std::string(tag) + ".";
    for (const auto& entry : journal)
      if (entry.rfind(prefix, 0) == 0 || entry == "frame") out.push_back(entry);
    return out;
  }

  bool LogHasError(std::string_view fragment) const {
    for (const auto& message : sink->Messages(LogLevel::Error))
      if (message.find(fragment) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
  std::vector<std::string> journal;
  bool markFrames = false;
  Application app;
  Log& log = app.GetLog();
  Clock& clock = app.GetClock();
  World& world = app.GetWorld();
  Scheduler& scheduler = app.GetScheduler();
  RoutineRunner& routines = app.GetRoutines();
  Scene& scene = world.CreateScene("Main");
};

}  // namespace engine::test
