// ScriptRunner: runs a play script on a PlayDriver, one command after the
// other, and ends with a status that says how it ended. A failure names the
// script, the line, the command and what it waited for or expected.
#pragma once

#include <string>
#include <vector>

#include "play/Script.h"

class PlayDriver;

// Exit statuses of `wordworks --script`; 1 and 2 stay the program's own
// (a run that failed, a bad command line).
enum class ScriptResult {
  Done = 0,          // every command ran, or `quit`
  Unreadable = 3,    // the file cannot be read, or a line is not a command
  WaitTimedOut = 4,  // a wait-… did not see its thing in time
  ExpectFailed = 5,  // an expect-… did not hold
  ActionFailed = 6,  // a tap, drag, answer-gate, screenshot or state could not be done
  GameQuit = 7,      // the game ended before the script did
};

class ScriptRunner {
 public:
  explicit ScriptRunner(PlayDriver& driver) : driver_(driver) {}

  // Loads, checks and runs the file.
  ScriptResult RunFile(const std::string& path);
  // Runs commands already parsed; `name` is what messages call the script.
  ScriptResult Run(const std::vector<ScriptCommand>& commands, const std::string& name);

  // Why the run failed ("boot.script:4: wait-scene Intro: ..."); empty after a good one.
  const std::string& Failure() const { return failure_; }

 private:
  ScriptResult RunOne(const ScriptCommand& c, std::string& why);
  ScriptResult Fail(ScriptResult result, const std::string& message);

  PlayDriver& driver_;
  std::string failure_;
};
