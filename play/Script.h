// Script: a play script read and checked as a whole before anything runs,
// so a mistake on the last line is found before the game starts. One
// command a line; `#` starts a comment; arguments are split at spaces, and
// "double quotes" keep one together (\" and \\ inside them).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

struct ScriptCommand {
  enum class Kind {
    Wait,          // wait SECONDS
    WaitFrames,    // wait-frames COUNT
    WaitScene,     // wait-scene NAME [TIMEOUT]
    WaitLog,       // wait-log TEXT [TIMEOUT]
    WaitObject,    // wait-object PATH [TIMEOUT]
    Tap,           // tap PATH
    Press,         // press PATH
    Release,       // release [PATH]
    Drag,          // drag PATH PATH
    Key,           // key NAME
    AnswerGate,    // answer-gate [wrong]
    Screenshot,    // screenshot FILE
    State,         // state FILE
    ExpectScene,   // expect-scene NAME
    ExpectLog,     // expect-log TEXT
    ExpectObject,  // expect-object PATH
    Quit,          // quit
  };

  Kind kind = Kind::Quit;
  int line = 0;        // 1-based, in the file
  std::string source;  // the line as written, without its comment
  std::string text;    // the name, text, path or file
  std::string second;  // drag's target
  double seconds = 0;  // wait's time, or a wait's time-out
  int frames = 0;
  engine::Key key = engine::Key::Other;
  bool wrong = false;  // answer-gate wrong
};

class Script {
 public:
  // Waits longer than this are refused: a headless run would seem to hang.
  static constexpr double kMaxSeconds = 3600;
  static constexpr std::size_t kMaxBytes = 1 << 20;

  // None with `error` ("line N: ...") when a line is not a command.
  static std::optional<std::vector<ScriptCommand>> Parse(const std::string& text,
                                                         std::string& error);
  // Reads the file and parses it; none with `error` naming the file.
  static std::optional<std::vector<ScriptCommand>> Load(const std::string& path,
                                                        std::string& error);
  // The commands and their arguments, for messages and the README.
  static std::string Usage();
};
