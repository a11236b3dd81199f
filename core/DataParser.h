// DataParser: turns the text of the content files into GameManager's state —
// the settings, the level list, the achievements and the special words.
// A file that is missing or not a plist of the expected kind logs "No file"
// and leaves its field empty; a broken file (not XML, a value of the wrong
// type) throws std::runtime_error naming the file and the entry.
// The Read and Split calls hold the rules without touching the game state,
// for wwbundle's book check: they name every problem with its file and line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Achievement.h"
#include "core/SettingValue.h"
#include "core/SpecialWord.h"

namespace engine {
class TextAsset;
}

class DataParser {
 public:
  using Settings = std::map<std::string, SettingValue, std::less<>>;

  enum class ReadResult {
    Read,    // every entry read
    NoFile,  // not a version 1.0 plist of the expected container: the game logs "No file"
    Broken,  // a value is missing or of the wrong type: the boot cannot go on
  };

  // The level list split into lines. A line loses the carriage return of a
  // CRLF ending, and only that, so a list saved with plain line feeds keeps
  // every letter; a line break after the last line makes no empty unit.
  struct LevelText {
    std::vector<std::string> lines;
    std::vector<bool> hadCarriageReturn;  // per line
    bool endedInLineBreak = false;        // an empty last piece was dropped
  };
  static LevelText SplitLevelData(std::string_view text);

  // Each fills `out` and appends one message per problem, each beginning
  // with "<file>:<line>: " (the line is left out where none is known).
  static ReadResult ReadSettings(std::string_view text, const std::string& file, Settings& out,
                                 std::vector<std::string>& problems);
  static ReadResult ReadAchievements(std::string_view text, const std::string& file,
                                     std::vector<Achievement>& out,
                                     std::vector<std::string>& problems);
  static ReadResult ReadSpecialWords(std::string_view text, const std::string& file,
                                     std::vector<SpecialWord>& out,
                                     std::vector<std::string>& problems);

  // Each replaces the one GameManager field it owns; none counts as no file.
  // The level list's course is read with it, each bad line logged once.
  // Pass asset.get() for a loaded shared asset.
  void ParseSettings(const engine::TextAsset* textAsset);
  void ParseLevelData(const engine::TextAsset* textAsset);
  void ParseAchievements(const engine::TextAsset* textAsset);
  void ParseSpecialWords(const engine::TextAsset* textAsset);
};
