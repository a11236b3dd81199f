/*
 * Turns the text of a play script into a list of ScriptCommand values, or into one message about
 * the first line that is wrong. Load reads the file under a size limit and passes its text to
 * Parse, which splits each line with Tokenise, looks the first word up in kCommands and lets Build
 * check the other words and fill in the command. No game is touched here, so whether a named scene
 * or object exists shows only when the commands run. Reasons travel outwards through `error`:
 * Parse puts the line number in front, and Load the path.
 */
#include "play/Script.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "play/PlayDriver.h"

namespace {

using Kind = ScriptCommand::Kind;

struct Syntax {
  const char* name;
  Kind kind;
};

// Words are matched whole and with their case, so "Tap" is unknown. A new command needs a row
// here, a case in Build and in ScriptRunner::RunOne, and a line in Usage.
constexpr Syntax kCommands[] = {
    {"wait", Kind::Wait},
    {"wait-frames", Kind::WaitFrames},
    {"wait-scene", Kind::WaitScene},
    {"wait-log", Kind::WaitLog},
    {"wait-object", Kind::WaitObject},
    {"tap", Kind::Tap},
    {"press", Kind::Press},
    {"release", Kind::Release},
    {"drag", Kind::Drag},
    {"key", Kind::Key},
    {"answer-gate", Kind::AnswerGate},
    {"screenshot", Kind::Screenshot},
    {"state", Kind::State},
    {"expect-scene", Kind::ExpectScene},
    {"expect-log", Kind::ExpectLog},
    {"expect-object", Kind::ExpectObject},
    {"quit", Kind::Quit},
};

// Splits at spaces and tabs; quotes group; an unquoted # ends the line.
bool Tokenise(const std::string& line, std::vector<std::string>& out, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // std::getline cuts only at the newline, so a file with CRLF line ends leaves a carriage
    // return on each line; as a blank it never becomes part of a word.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested only where a word starts: `tap Root/Item#2` keeps its whole path, while `tap Root #2`
    // taps "Root".
    if (c == '#') break;
    std::string token;
    // A quote groups only at the start of a word. Inside one it is an ordinary character, so `a"b
    // c"` gives the two words `a"b` and `c"`.
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          token += line[i++];
          continue;
        }
        token += d;
      }
      if (!closed) {
        error = "a quote is not closed";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        token += line[i++];
    }
    // Reached for "" too, which counts as an empty argument.
    out.push_back(std::move(token));
  }
  return true;
}

// std::stod stops at the first character that does not fit, so `used` is compared with the length
// to refuse "5s". It throws on "abc" and on "1e999", and accepts "inf" and "nan", which isfinite
// turns away. `out` may have changed even when the result is false.
bool ParseNumber(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

// Accepts 0 up to and including kMaxSeconds: "3600" passes, "3600.5" is refused. `what` opens the
// message, so one check serves both a wait and a time-out.
bool ParseSecondsArg(const std::string& text, const char* what, double& out, std::string& error) {
  if (!ParseNumber(text, out) || out < 0) {
    error = std::string(what) + " must be a number of seconds, not \"" + text + "\"";
    return false;
  }
  if (out > Script::kMaxSeconds) {
    error = std::string(what) + " of " + text + " s is more than the " +
            std::to_string(static_cast<int>(Script::kMaxSeconds)) + " s a script may wait";
    return false;
  }
  return true;
}

// Joins the words from `from` up to but not including `to` with single spaces. Wider gaps are
// lost: `wait-log a   b` looks for "a b" unless the text is quoted.
std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// NAME/TEXT/PATH [TIMEOUT]: a last word that is a number is the time-out
// (quote text that ends in a number); the words before it are the text.
bool TextAndTimeout(const std::vector<std::string>& args, ScriptCommand& c, std::string& error) {
  double timeout = 0;
  std::size_t end = args.size();
  c.seconds = PlayDriver::kDefaultTimeout;
  // One word alone is always the text: `wait-scene 7` waits for the scene "7" with the default
  // time-out, while `wait-log Level 3` looks for "Level" for 3 seconds. Quotes are gone by now, so
  // they must enclose the whole text, as in "Level 3".
  if (args.size() >= 2 && ParseNumber(args.back(), timeout)) {
    // A last word that is a number but out of range is an error, not text: `wait-log Score -1` is
    // refused.
    if (!ParseSecondsArg(args.back(), "the time-out", c.seconds, error)) return false;
    end = args.size() - 1;
  }
  c.text = Join(args, 0, end);
  return true;
}

bool ParseKey(const std::string& name, engine::Key& key) {
  std::string lower;
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the cast to unsigned char first.
  for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "escape" || lower == "back")
    key = engine::Key::Escape;
  else if (lower == "space")
    key = engine::Key::Space;
  else if (lower == "enter")
    key = engine::Key::Enter;
  else if (lower == "f11")
    key = engine::Key::F11;
  else
    return false;
  return true;
}

// Fills only the fields its kind uses; the others keep the defaults of ScriptCommand. On false the
// caller must drop `c`, which may be half filled.
bool Build(const std::string& name, Kind kind, const std::vector<std::string>& args,
           ScriptCommand& c, std::string& error) {
  c.kind = kind;
  const auto needs = [&](std::size_t count, const char* usage) {
    if (args.size() == count) return true;
    error = name + " needs " + usage;
    return false;
  };
  switch (kind) {
    case Kind::Wait:
      return needs(1, "a number of seconds") && ParseSecondsArg(args[0], "wait", c.seconds, error);
    case Kind::WaitFrames: {
      if (!needs(1, "a number of frames")) return false;
      double frames = 0;
      // All checks are made on the double, because converting one that does not fit an int is
      // undefined. The limit is 3600 * 240 = 864000 frames. "2.5" fails the floor test, while
      // "1e3" passes as 1000.
      if (!ParseNumber(args[0], frames) || frames < 0 || frames != std::floor(frames) ||
          frames > Script::kMaxSeconds * 240) {
        error = "wait-frames needs a whole number of frames, not \"" + args[0] + "\"";
        return false;
      }
      c.frames = static_cast<int>(frames);
      return true;
    }
    case Kind::WaitScene:
    case Kind::WaitLog:
    case Kind::WaitObject:
      if (args.empty()) {
        error = name + (kind == Kind::WaitScene ? " needs a scene name"
                        : kind == Kind::WaitLog ? " needs the text of a log line"
                                                : " needs an object's path");
        return false;
      }
      return TextAndTimeout(args, c, error);
    case Kind::Tap:
    case Kind::Press:
    case Kind::ExpectObject:
    case Kind::ExpectScene:
    case Kind::ExpectLog:
      if (args.empty()) {
        error = name + (kind == Kind::ExpectScene ? " needs a scene name"
                        : kind == Kind::ExpectLog ? " needs the text of a log line"
                                                  : " needs an object's path");
        return false;
      }
      // There is no time-out here, so the whole rest of the line is text: `expect-log Level 3`
      // looks for "Level 3", unlike `wait-log`.
      c.text = Join(args, 0, args.size());
      return true;
    // Without a path the text is empty, which PlayDriver::Release takes as lifting the pointer
    // where it is.
    case Kind::Release: c.text = Join(args, 0, args.size()); return true;
    case Kind::Drag:
      // Two paths cannot be joined from loose words as a single one is, since nothing would tell
      // where the first ends.
      if (!needs(2, "two paths, the object and where to drop it (quote a path with spaces)"))
        return false;
      c.text = args[0];
      c.second = args[1];
      return true;
    case Kind::Key:
      if (!needs(1, "a key: escape, space, enter or f11")) return false;
      if (!ParseKey(args[0], c.key)) {
        error = "key needs escape, space, enter or f11, not \"" + args[0] + "\"";
        return false;
      }
      c.text = args[0];
      return true;
    case Kind::AnswerGate:
      if (args.empty()) return true;
      if (args.size() == 1 && args[0] == "wrong") {
        c.wrong = true;
        return true;
      }
      error = "answer-gate takes nothing, or \"wrong\" for a wrong answer, not \"" +
              Join(args, 0, args.size()) + "\"";
      return false;
    case Kind::Screenshot:
    case Kind::State:
      if (!needs(1, "a file name (quote one with spaces)")) return false;
      c.text = args[0];
      return true;
    case Kind::Quit: return needs(0, "nothing after it");
  }
  // Every Kind returns above; one added without a case would end here, refused with no reason
  // given.
  return false;
}

}  // namespace

std::string Script::Usage() {
  return "  wait SECONDS              let the game run\n"
         "  wait-frames COUNT         let it run that many frames\n"
         "  wait-scene NAME [TIMEOUT] until the scene is active and loaded\n"
         "  wait-log TEXT [TIMEOUT]   until a log line contains TEXT\n"
         "  wait-object PATH [TIMEOUT] until the object is there and active\n"
         "  tap PATH | press PATH | release [PATH] | drag PATH PATH\n"
         "  key escape|space|enter|f11\n"
         "  answer-gate [wrong]       tap the open grown-ups' gate's answer (or a wrong one)\n"
         "  screenshot FILE | state FILE\n"
         "  expect-scene NAME | expect-log TEXT | expect-object PATH\n"
         "  quit\n";
}

// Stops at the first bad line and then returns none, even if earlier lines were good. A text with
// only blank lines and comments is valid and gives an empty list.
std::optional<std::vector<ScriptCommand>> Script::Parse(const std::string& text,
                                                        std::string& error) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before a line can be skipped, so blank and comment lines keep the numbers in step
    // with an editor's.
    ++number;
    // A byte-order mark some editors write is not part of the first command.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    std::vector<std::string> words;
    std::string why;
    if (!Tokenise(line, words, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    if (words.empty()) continue;
    const Syntax* syntax = nullptr;
    for (const Syntax& s : kCommands)
      if (words[0] == s.name) syntax = &s;
    if (!syntax) {
      error = "line " + std::to_string(number) + ": unknown command \"" + words[0] +
              "\"; the commands are:\n" + Usage();
      return std::nullopt;
    }
    ScriptCommand c;
    c.line = number;
    // The line has at least one word here, so the searches find a character. Leaving out the
    // carriage return keeps it from messages and the log.
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t\r");
    c.source = line.substr(first, last - first + 1);
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (!Build(words[0], syntax->kind, args, c, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

std::optional<std::vector<ScriptCommand>> Script::Load(const std::string& path,
                                                       std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script \"" + path + "\"";
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  // The last, short block makes read fail although its bytes arrived, so gcount decides. A file of
  // 5000 bytes comes as 4096, then 904 with a failed read, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so a huge file is given up at most 4096 bytes past the limit
    // instead of being read whole.
    if (text.size() > kMaxBytes) {
      error = "the script \"" + path + "\" is larger than " + std::to_string(kMaxBytes) +
              " bytes; is it a script?";
      return std::nullopt;
    }
  }
  // The loop ends the same way at the end of the file and on a read error; only badbit tells them
  // apart, as failbit is set in both.
  if (in.bad()) {
    error = "cannot read the script \"" + path + "\"";
    return std::nullopt;
  }
  auto commands = Parse(text, error);
  if (!commands) error = path + ": " + error;
  return commands;
}
