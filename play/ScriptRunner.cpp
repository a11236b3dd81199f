/*
 * Runs parsed script commands in order on a PlayDriver and reports how the run ended. RunFile
 * loads the script and passes it to Run, which for each command checks that the game is still
 * going, echoes the line to the log and calls RunOne to turn it into a driver call. The first
 * result other than Done ends the run through Fail, which keeps the message for Failure and logs
 * it. The runner only refers to the driver, which must outlive it.
 */
#include "play/ScriptRunner.h"

#include "engine/app/Application.h"
#include "engine/app/ScreenTransition.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Letterbox.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "engine/ui/EventSystem.h"
#include "play/PlayDriver.h"

namespace {

using Kind = ScriptCommand::Kind;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Hands `result` back unchanged, so a caller can record the message and return in one statement.
ScriptResult ScriptRunner::Fail(ScriptResult result, const std::string& message) {
  failure_ = message;
  driver_.App().GetLog().Error("Script failed: " + message);
  return result;
}

ScriptResult ScriptRunner::RunFile(const std::string& path) {
  std::string error;
  const auto commands = Script::Load(path, error);
  if (!commands) return Fail(ScriptResult::Unreadable, error);
  return Run(*commands, path);
}

ScriptResult ScriptRunner::Run(const std::vector<ScriptCommand>& commands,
                               const std::string& name) {
  // A runner can be used again; without this, Failure would still tell of an earlier run after a
  // good one.
  failure_.clear();
  engine::Application& app = driver_.App();
  for (const ScriptCommand& c : commands) {
    const std::string where = name + ":" + std::to_string(c.line) + ": " + c.source;
    // Tested only before a command, so a game that quits during the last one still gives Done if
    // that command succeeded.
    if (app.QuitRequested())
      return Fail(ScriptResult::GameQuit, where + ": the game had quit before this line (line " +
                                              std::to_string(c.line) +
                                              " and those after it did not run)");
    driver_.Say("Script line " + std::to_string(c.line) + ": " + c.source);
    std::string why;
    const ScriptResult result = RunOne(c, why);
    // A wait cut short by the game quitting (Escape, the window closed) is the quit's doing.
    if (result != ScriptResult::Done)
      return Fail(app.QuitRequested() ? ScriptResult::GameQuit : result, where + ": " + why);
    // The break matters: with commands after `quit`, the next turn would find the quit requested
    // and report GameQuit instead of Done.
    if (c.kind == Kind::Quit) {
      app.RequestQuit();
      break;
    }
  }
  return ScriptResult::Done;
}

ScriptResult ScriptRunner::RunOne(const ScriptCommand& c, std::string& why) {
  PlayDriver& d = driver_;
  engine::Application& app = d.App();
  const auto action = [&](bool ok) { return ok ? ScriptResult::Done : ScriptResult::ActionFailed; };
  const auto waited = [&](bool ok) { return ok ? ScriptResult::Done : ScriptResult::WaitTimedOut; };
  // An expectation looks once at the present state and lets no frame pass; a script that needs
  // time must wait first.
  const auto expect = [&](bool ok, std::string message) {
    if (ok) return ScriptResult::Done;
    why = std::move(message);
    return ScriptResult::ExpectFailed;
  };
  switch (c.kind) {
    // Seconds may stop early when the game quits and this still returns Done; Run notices before
    // the next command.
    case Kind::Wait: d.Seconds(c.seconds); return ScriptResult::Done;
    case Kind::WaitFrames: d.Frames(c.frames); return ScriptResult::Done;
    case Kind::WaitScene: return waited(d.WaitForScene(c.text, c.seconds, why));
    case Kind::WaitLog: return waited(d.WaitForLog(c.text, c.seconds, why));
    case Kind::WaitObject: return waited(d.WaitForObject(c.text, c.seconds, why));
    case Kind::Tap: return action(d.Tap(c.text, why));
    case Kind::Press: return action(d.Press(c.text, why));
    case Kind::Release: return action(d.Release(c.text, why));
    case Kind::Drag: return action(d.Drag(c.text, c.second, why));
    case Kind::Key: d.TapKey(c.key); return ScriptResult::Done;
    case Kind::AnswerGate: return action(d.AnswerGate(!c.wrong, why));
    case Kind::Screenshot: return action(d.Screenshot(c.text, why));
    case Kind::State: return action(d.WriteState(c.text, why));
    case Kind::ExpectScene: {
      const std::string active = app.GetScenes().ActiveSceneName();
      return expect(active == c.text, "expected the scene " + Quoted(c.text) +
                                          ", the active one is " + Quoted(active));
    }
    case Kind::ExpectLog:
      return expect(d.LogContains(c.text), "no log line so far contains " + Quoted(c.text));
    case Kind::ExpectObject: {
      // Find returns none for a missing object, so `o` is tested first, and the message tells a
      // missing object from an inactive one.
      const engine::SceneObject* o = d.Find(c.text);
      return expect(o && o->ActiveInHierarchy(), o ? Quoted(c.text) + " is there but not active"
                                                   : "there is no object " + Quoted(c.text));
    }
    case Kind::Quit: return ScriptResult::Done;
  }
  return ScriptResult::Done;
}
