// DataParser: turns the text of the content files into GameManager's state —
// the settings, the level list, the achievements and the special words.
// A file that is missing or not a plist of the expected kind logs "No file"
// and leaves its field empty; a broken file (not XML, a value of the wrong
// type) throws std::runtime_error naming the file and the entry.
#pragma once

namespace engine {
class TextAsset;
}

class DataParser {
 public:
  // Each replaces the one GameManager field it owns; none counts as no file.
  // Pass asset.get() for a loaded shared asset.
  void ParseSettings(const engine::TextAsset* textAsset);
  void ParseLevelData(const engine::TextAsset* textAsset);
  void ParseAchievements(const engine::TextAsset* textAsset);
  void ParseSpecialWords(const engine::TextAsset* textAsset);
};
