// PlayDriver: plays a running game the way a child and a clock would — it
// advances frames, waits (with a time-out) for a scene, a log line, an
// object or any condition, taps, presses, releases and drags objects by
// their scene path through the real pointer pipeline (Input, then the event
// system), presses keys, answers the grown-ups' gate by its keys, dumps the
// state as JSON and takes screenshots.
// Tests (through GameHarness) and `wordworks --script` both drive it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Vector3.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"

namespace engine {
class Application;
class CaptureLogSink;
class SceneObject;
}  // namespace engine

class UserData;

class PlayDriver {
 public:
  // Game seconds a wait gives up after when no time-out is named.
  static constexpr double kDefaultTimeout = 10;
  // Frames a drag takes between press and release, so drag handlers see
  // several moves as from a finger.
  static constexpr int kDragSteps = 8;

  // Starts reading the application's log at once. With `paced` every frame
  // waits for the wall clock, so a person can watch a window run.
  explicit PlayDriver(engine::Application& app, bool paced = false);
  ~PlayDriver();
  PlayDriver(const PlayDriver&) = delete;
  PlayDriver& operator=(const PlayDriver&) = delete;

  engine::Application& App() const { return app_; }

  // Time. Both stop early when the game quits.
  void Frames(int count = 1);
  void Seconds(double seconds);

  // Waits return true when the thing came within `timeout` game seconds;
  // otherwise false with `error` naming what was waited for and what was there.
  bool WaitUntil(const std::function<bool()>& condition, const std::string& what, double timeout,
                 std::string& error);
  bool WaitForScene(const std::string& name, double timeout, std::string& error);
  // A log line (since the driver started) that contains `text`.
  bool WaitForLog(const std::string& text, double timeout, std::string& error);
  // An object at `path` that is active in its hierarchy.
  bool WaitForObject(const std::string& path, double timeout, std::string& error);

  // "Root/Child" in the active scene, else in the other loaded scenes, else
  // among the objects that survive scene loads; none when missing.
  engine::SceneObject* Find(const std::string& path) const;
  // Where the object shows, in screen pixels (a UI element's rectangle, a
  // world object's hit area through the main camera); none when it has neither.
  std::optional<engine::RectF> ScreenRect(const engine::SceneObject& object) const;
  // Whether a press at the centre of its rectangle reaches the object (it, or
  // a child of it, is the topmost thing there).
  bool TapReaches(const engine::SceneObject& object) const;
  // The topmost object under a screen point; none when there is nothing.
  engine::SceneObject* HitAt(engine::Vector2 screen) const;

  // Pointer gestures on the centre of an object's rectangle, each one frame
  // per event. False with the reason when the object is missing, inactive or
  // not on screen. A covered object still gets the finger: what is on top
  // takes the press, as on a real screen.
  bool Tap(const std::string& path, std::string& error);
  bool Press(const std::string& path, std::string& error);
  // Lifts the pointer over `path`; with an empty path, where it is now.
  bool Release(const std::string& path, std::string& error);
  bool Drag(const std::string& from, const std::string& to, std::string& error);

  // The same at a point in canvas units (the 1920 x 1080 reference, origin
  // at the centre, y up), converted as the platform feeds the pointer.
  void PressAt(engine::Vector2 canvas);
  void MoveTo(engine::Vector2 canvas);
  void ReleaseAt(engine::Vector2 canvas);
  engine::Vector2 CanvasToScreen(engine::Vector2 canvas) const;

  // A key pressed in one frame and released in the next.
  void TapKey(engine::Key key);

  // Answers the open grown-ups' gate as a grown-up would: reads the number
  // words it shows and taps their keys. With `right` false it taps a wrong
  // answer instead (three of them shut the gate). False with the reason when
  // no gate is open, it is shut, a key is covered, or the answer did not take.
  bool AnswerGate(bool right, std::string& error);

  // Writes to the game's log a line the driver's own log reading skips, so a
  // script's echo of `wait-log TEXT` does not answer its own wait.
  void Say(const std::string& message);

  // The log so far, in order (messages only).
  std::vector<std::string> LogLines() const;
  std::vector<std::string> LogLines(engine::LogLevel level) const;
  bool LogContains(const std::string& text) const;
  // Drops the lines read so far, so a long run (the bot's many courses)
  // keeps its memory flat; later waits see only later lines.
  void ForgetLog();
  // The current player record; none before the boot made one.
  const UserData* Player() const;

  // The state as a JSON document: scene, objects, flags, selection, player.
  std::string StateJson() const;
  bool WriteState(const std::string& file, std::string& error) const;
  bool Screenshot(const std::string& file, std::string& error);

 private:
  bool Resolve(const std::string& path, engine::SceneObject*& object, engine::Vector2& centre,
               std::string& error) const;
  void Frame();

  engine::Application& app_;
  bool paced_;
  std::shared_ptr<engine::CaptureLogSink> log_;
};
