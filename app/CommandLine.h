// CommandLine: the options of `wordworks`, parsed with clear errors. A bad
// option or value is an error that main reports with exit code 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Pace.h"

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct CommandLine {
  bool headless = false;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
  // Full screen, and no key or close request ends the game (classrooms, tablets).
  bool kiosk = false;
  std::string installBook;       // a .wwbook to check and install, then end
  bool listBooks = false;        // list the books this game finds, then end
  std::optional<double> runFor;  // seconds of game time, then quit
  std::uint64_t seed = 1;
  std::string logFile;
  std::string frameTimes;            // each frame's time, one line a frame (bench/frame_times.sh)
  std::string screenshot;            // a PNG written when the run ends
  bool demo = false;                 // the engine demo instead of the game
  std::string book;                  // overrides the boot scene's book id
  std::string dataDir;               // where the player's progress is kept
  std::string profile;               // the child who plays, by name (made when missing)
  std::string content;               // another streaming-assets folder
  std::string script;                // a play script run instead of the clock (see README)
  std::optional<WindowSize> window;  // none: the window's own default size
  bool autoplay = false;             // the player bot plays the course (see README)
  double accuracy = 0.8;             // the bot's chance of a right answer, 0 to 1
  int courses = 1;                   // whole courses the bot plays, each from a new record
  double thinkMin = 0.3;             // seconds the bot looks before each answer: from this
  double thinkMax = 0.6;             // to this, drawn from the seed
  std::optional<Pace> pace;          // this run's pace; none: the child's own (player.conf)
  // The run ends after the first frame on which the intro's enter button
  // takes a tap (the cold-start benchmark's mark; a --run-for still caps it).
  bool exitWhenInteractive = false;

  // Parses argv[1..]; on failure returns none and sets `error`.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
  static std::string Usage();
  // "wordworks 1.0.0" and the book format it reads.
  static std::string VersionText();
  // Letters a-z and A-Z, digits, '-' and '_', 1 to 64 of them, not starting
  // with '-' or '_': a file name on every system.
  static bool IsBookId(std::string_view id);
};
