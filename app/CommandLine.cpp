/*
 * Turns the argument list into a filled CommandLine, or into none and one message. Parse works in
 * two stages: a loop reads the options left to right, checking values that have a rule as it goes,
 * and then a row of tests refuses options that do not fit together. The first problem found ends
 * the parse, so the order of the tests decides which message the user sees. The number parsers
 * share one rule: the whole text must be used up, so trailing characters are refused, not dropped.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "assets/BookShelf.h"
#include "profiles/ProfileList.h"
#include "tools/wwbundle/BookArchive.h"

namespace {

// Reads a finite number of zero or more; --accuracy and --think use it too. std::stod alone would
// not do: it stops quietly at the first character it cannot use, reads "inf" and "nan", and throws
// on empty text or a number too large for a double.
bool ParseSeconds(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(text, &used);
    // For "5s" stod reads 5 and sets `used` to 1, not the length 2, so the text is refused. `out`
    // has been written by then, so a caller may use it only after true.
    return used == text.size() && std::isfinite(out) && out >= 0;
  } catch (const std::exception&) {
    return false;
  }
}

// A headless run goes as fast as it can: a day of game time already takes
// hours, and anything longer is a typo, not a test.
constexpr double kMaxRunFor = 86400;

// Used for the --book error text; the length itself is tested by BookShelf::IsBookId, and taking
// the number from there keeps the two in agreement.
constexpr std::size_t kMaxBookIdLength = BookShelf::kMaxBookIdLength;

// from_chars takes no leading space and, for an unsigned type, no sign, so "-1" is refused instead
// of wrapping round to a huge seed. A number too large for 64 bits gives an error code, and "12a"
// stops with `ptr` short of `end`.
bool ParseSeed(const std::string& text, std::uint64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// The bot's look before an answer stays well under the 30 game seconds after
// which a run with no tap counts as stuck.
constexpr double kMaxThink = 20;

// "MIN-MAX" in seconds, e.g. 4-6 or 0.5-1.5, MIN not above MAX.
bool ParseThink(const std::string& text, double& low, double& high) {
  // The first dash splits the text, so "4-6" gives "4" and "6". "4--6" leaves "-6" as MAX, which
  // ParseSeconds refuses as negative, and "4-" leaves an empty MAX, on which stod throws.
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0) return false;
  return ParseSeconds(text.substr(0, dash), low) && ParseSeconds(text.substr(dash + 1), high) &&
         low <= high && high <= kMaxThink;
}

// Smaller than this and the letterboxed picture is too small to tap; larger
// than this and no renderer can make the window's backing texture.
constexpr int kMinWindowSide = 100;
constexpr int kMaxWindowSide = 16384;

// A soak of the bot is some thousands of questions, a few hundred courses.
constexpr int kMaxCourses = 10000;

// Reads a whole int, for a window side and also for --courses. A minus sign is accepted, so "-5"
// gives -5 and true: the caller has to test the range.
bool ParseSide(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// "WIDTHxHEIGHT" in pixels, e.g. 1280x720; false with the reason in `error`.
bool ParseWindowSize(const std::string& text, WindowSize& out, std::string& error) {
  // npos has to be ruled out first: npos + 1 wraps to 0, and the height would be read from the
  // start of the text. For "1280x720" the x is at 4, giving "1280" and "720"; "1280x720x2" leaves
  // "720x2", which ParseSide refuses.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || !ParseSide(std::string_view(text).substr(0, x), out.width) ||
      !ParseSide(std::string_view(text).substr(x + 1), out.height)) {
    error = "--window needs a size in pixels like 1280x720, not \"" + text + "\"";
    return false;
  }
  // Both limits are themselves allowed: 100x100 passes, 99x720 does not. Negative sides, which
  // ParseSide lets through, are caught here.
  if (out.width < kMinWindowSide || out.height < kMinWindowSide || out.width > kMaxWindowSide ||
      out.height > kMaxWindowSide) {
    error = "--window " + text + " is out of range: each side must be from " +
            std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + " pixels";
    return false;
  }
  return true;
}

}  // namespace

// The shelf's own rule, so the command line and the shelf cannot disagree about an id.
bool CommandLine::IsBookId(std::string_view id) { return BookShelf::IsBookId(id); }

// The format number comes from BookArchive, so this text follows when that constant changes.
std::string CommandLine::VersionText() {
  return std::string("wordworks ") + WW_VERSION + "\nreads books (.wwbook) of format " +
         std::to_string(wwbundle::BookArchive::kBookFormat) + " and older\n";
}

// The limits and defaults are typed in by hand: 86400, 10000 and 20 repeat kMaxRunFor, kMaxCourses
// and kMaxThink, and 0.8, 0.3-0.6 and seed 1 repeat the initial values in CommandLine. A change to
// one of those needs the same change here; the range errors in Parse build their numbers from the
// constants instead.
std::string CommandLine::Usage() {
  return "Usage: wordworks [options]\n"
         "  --headless         run without a window, on a virtual clock, as fast as it can\n"
         "  --fullscreen       start in fullscreen (F11 switches in the window)\n"
         "  --window WxH       the window's size in pixels (default 1280x720)\n"
         "  --run-for SECONDS  quit after that much game time (at most 86400, a day)\n"
         "  --seed N           seed of the random numbers (default 1)\n"
         "  --log FILE         also write the log to FILE\n"
         "  --frame-times FILE write each frame's CPU and wall time to FILE, a line a\n"
         "                     frame with the scene (see bench/frame_times.sh)\n"
         "  --screenshot FILE  write the last frame as a PNG when the run ends\n"
         "  --book ID          play this book instead of the one the game is set up for\n"
         "                     (letters, digits, '-' and '_', starting with a letter or digit)\n"
         "  --data-dir DIR     keep the player's progress in DIR\n"
         "  --profile NAME     play as the child NAME (made when missing; at most 8)\n"
         "  --content DIR      read the asset bundles from DIR instead of StreamingAssets\n"
         "  --pace PACE        book, adaptive or untimed for this run only (not written;\n"
         "                     the child's own pace is \"pace = ...\" in player.conf\n"
         "                     beside the save file, adaptive for a new player)\n"
         "  --script FILE      play the commands of FILE (waits, taps, screenshots...)\n"
         "                     and end with its status: 0 done, 3 unreadable script,\n"
         "                     4 a wait timed out, 5 an expect failed, 6 an action\n"
         "                     failed, 7 the game quit first (8 as below)\n"
         "  --autoplay         the player bot plays the book's course to its end, then\n"
         "                     prints a summary (9: it got stuck, the message says where)\n"
         "  --accuracy P       the bot's chance of a right answer, 0 to 1 (default 0.8)\n"
         "  --courses N        the bot plays N whole courses, each as a new player\n"
         "                     (1 to 10000, default 1)\n"
         "  --think MIN-MAX    the bot looks MIN to MAX seconds before each answer, as a\n"
         "                     child deciding (e.g. 4-6; at most 20; default 0.3-0.6)\n"
         "  --exit-when-interactive  end the run after the first frame on which the\n"
         "                     intro's enter button takes a tap (\"Interactive: ...\" in the log)\n"
         "  --kiosk            full screen, and no key or close request ends the game\n"
         "                     (also \"kiosk = true\" in "
         "$XDG_CONFIG_HOME/WordWorks/wordworks.conf)\n"
         "  --install-book FILE  check the book FILE.wwbook and install it into the\n"
         "                     per-user data folder (or --data-dir's), then end\n"
         "  --list-books       list the books this game finds and where, then end\n"
         "  --demo             run the engine demo instead of the game\n"
         "  --version          show the game's version\n"
         "  --help             show this help\n"
         "Exit status: 0 the run ended, 1 the run failed (a window, the screenshot),\n"
         "2 a bad command line, 8 the game stopped on its error screen (its content\n"
         "is broken or missing: the message says what), 9 the bot got stuck,\n"
         "10 another game is using the data folder.\n";
}

// An option given twice is not an error: the later value replaces the earlier, so "--seed 1 --seed
// 2" runs with 2. `error` is left alone on success, so the caller has to test the returned
// optional, not the text.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args,
                                              std::string& error) {
  CommandLine cl;
  // The accuracy, courses and think times start at usable defaults, so their values cannot tell
  // "--accuracy 0.8" from no option at all. These flags record that the option was there, for the
  // test against --autoplay below.
  bool accuracyGiven = false;
  bool coursesGiven = false;
  bool thinkGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value, whatever it looks like, and moves `i` past it
    // so the loop does not read it as an option. `a` is bound to the element, not the index, so it
    // still names the option afterwards. Null means that `error` is already set.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--kiosk") {
      cl.kiosk = true;
    } else if (a == "--list-books") {
      cl.listBooks = true;
    } else if (a == "--install-book") {
      const std::string* v = value("a book file (.wwbook)");
      if (!v) return std::nullopt;
      cl.installBook = *v;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--demo") {
      cl.demo = true;
    } else if (a == "--book") {
      const std::string* v = value("a book id");
      if (!v) return std::nullopt;
      if (!IsBookId(*v)) {
        error =
            "--book needs a book id of 1 to " + std::to_string(kMaxBookIdLength) +
            " letters (a-z, A-Z), digits, '-' and '_', starting with a letter or digit, not \"" +
            *v + "\"";
        return std::nullopt;
      }
      cl.book = *v;
    } else if (a == "--profile") {
      const std::string* v = value("a child's name");
      if (!v) return std::nullopt;
      if (!ProfileList::IsName(*v)) {
        error = "--profile needs a child's name of 1 to " +
                std::to_string(ProfileList::kMaxNameLength) +
                " characters, with no spaces at either end, not \"" + *v + "\"";
        return std::nullopt;
      }
      cl.profile = *v;
    } else if (a == "--data-dir") {
      const std::string* v = value("a folder");
      if (!v) return std::nullopt;
      cl.dataDir = *v;
    } else if (a == "--pace") {
      const std::string* v = value("book, adaptive or untimed");
      if (!v) return std::nullopt;
      cl.pace = PaceFromName(*v);
      if (!cl.pace) {
        error = "--pace needs book, adaptive or untimed, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--content") {
      const std::string* v = value("a folder");
      if (!v) return std::nullopt;
      cl.content = *v;
    } else if (a == "--script") {
      const std::string* v = value("a script file");
      if (!v) return std::nullopt;
      cl.script = *v;
    } else if (a == "--fullscreen") {
      cl.fullscreen = true;
    } else if (a == "--screenshot") {
      const std::string* v = value("a file name");
      if (!v) return std::nullopt;
      cl.screenshot = *v;
    } else if (a == "--run-for") {
      const std::string* v = value("a number of seconds");
      double seconds = 0;
      if (!v) return std::nullopt;
      if (!ParseSeconds(*v, seconds)) {
        error = "--run-for needs a number of seconds, not \"" + *v + "\"";
        return std::nullopt;
      }
      // A well-formed number that is too large gets its own message. The cast to int makes
      // to_string print 86400, not 86400.000000.
      if (seconds > kMaxRunFor) {
        error = "--run-for takes at most " + std::to_string(static_cast<int>(kMaxRunFor)) +
                " seconds (a day), not \"" + *v + "\"";
        return std::nullopt;
      }
      cl.runFor = seconds;
    } else if (a == "--seed") {
      const std::string* v = value("a whole number");
      if (!v) return std::nullopt;
      if (!ParseSeed(*v, cl.seed)) {
        error = "--seed needs a whole number, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--window") {
      const std::string* v = value("a size in pixels like 1280x720");
      if (!v) return std::nullopt;
      // Parsed into a local, so cl.window is filled only by a size that passed; the tests below
      // ask whether it holds anything.
      WindowSize size;
      if (!ParseWindowSize(*v, size, error)) return std::nullopt;
      cl.window = size;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--exit-when-interactive") {
      cl.exitWhenInteractive = true;
    } else if (a == "--accuracy") {
      accuracyGiven = true;
      const std::string* v = value("a chance from 0 to 1");
      if (!v) return std::nullopt;
      // ParseSeconds already refuses negative, infinite and partly read numbers such as "80%", so
      // only the upper end is left to test.
      if (!ParseSeconds(*v, cl.accuracy) || cl.accuracy > 1) {
        error = "--accuracy needs a chance from 0 to 1, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--courses") {
      coursesGiven = true;
      const std::string* v = value("a number of courses");
      if (!v) return std::nullopt;
      if (!ParseSide(*v, cl.courses) || cl.courses < 1 || cl.courses > kMaxCourses) {
        error = "--courses needs a whole number from 1 to " + std::to_string(kMaxCourses) +
                ", not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--think") {
      thinkGiven = true;
      const std::string* v = value("seconds MIN-MAX");
      if (!v) return std::nullopt;
      if (!ParseThink(*v, cl.thinkMin, cl.thinkMax)) {
        error = "--think needs seconds MIN-MAX, MIN not above MAX, at most " +
                std::to_string(static_cast<int>(kMaxThink)) + " (e.g. 4-6), not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--log") {
      const std::string* v = value("a file name");
      if (!v) return std::nullopt;
      cl.logFile = *v;
    } else if (a == "--frame-times") {
      const std::string* v = value("a file name");
      if (!v) return std::nullopt;
      cl.frameTimes = *v;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  // Installing and listing end at once: anything about a run would be lost.
  if (!cl.installBook.empty() || cl.listBooks) {
    const std::string what = !cl.installBook.empty() ? "--install-book" : "--list-books";
    if (!cl.installBook.empty() && cl.listBooks) {
      error = "--install-book and --list-books: choose one";
      return std::nullopt;
    }
    // A second walk over the raw arguments, as `cl` cannot show an option given with its default
    // value, such as "--seed 1". Stepping over a value keeps a folder or file name from being
    // judged as an option; the first walk has made sure the value is there. In "--install-book
    // a.wwbook --seed 1" it skips a.wwbook and stops at --seed.
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--data-dir" || a == "--content" || a == "--install-book") {
        ++i;
      } else if (a != "--list-books" && a != "--help" && a != "-h" && a != "--version") {
        error = what + " takes only --data-dir and --content, not " + a;
        return std::nullopt;
      }
    }
  }
  if (cl.kiosk && cl.headless) {
    error = "--kiosk keeps a window full screen; a --headless run has none";
    return std::nullopt;
  }
  if (cl.kiosk && cl.window) {
    error = "--kiosk runs full screen; --window sets the size of a window";
    return std::nullopt;
  }
  // A headless run has no window; a size given for one would be silently lost.
  if (cl.headless && cl.window) {
    error = "--window sets the size of a window; a --headless run has none";
    return std::nullopt;
  }
  // The bot and a script would both drive the game; the bot ends its own run.
  if (cl.autoplay && !cl.script.empty()) {
    error = "--autoplay and --script both play the game: choose one";
    return std::nullopt;
  }
  if (cl.autoplay && cl.demo) {
    error = "--autoplay plays the game, not the engine demo (--demo)";
    return std::nullopt;
  }
  // cl.runFor is tested for being given, not for its value, so "--run-for 0" is refused as well.
  if (cl.autoplay && cl.runFor) {
    error = "--run-for cannot be used with --autoplay: the bot ends the run";
    return std::nullopt;
  }
  // Only one option is named, in the order of this expression and not of the command line:
  // "--think 4-6 --courses 3" reports --courses.
  if (!cl.autoplay && (accuracyGiven || coursesGiven || thinkGiven)) {
    error = std::string(accuracyGiven  ? "--accuracy"
                        : coursesGiven ? "--courses"
                                       : "--think") +
            " is for --autoplay";
    return std::nullopt;
  }
  // A script and the bot tap the enter button themselves; the demo has no intro.
  if (cl.exitWhenInteractive && (cl.autoplay || !cl.script.empty() || cl.demo)) {
    // With --demo and --script together the message speaks of the demo, as cl.demo is asked first.
    error = std::string("--exit-when-interactive ends the run at the intro; ") +
            (cl.demo ? "--demo has none" : "a script or the bot plays past it");
    return std::nullopt;
  }
  // A script says itself how long the run lasts.
  if (!cl.script.empty() && cl.runFor) {
    error = "--run-for cannot be used with --script: the script ends the run (wait, quit)";
    return std::nullopt;
  }
  return cl;
}
