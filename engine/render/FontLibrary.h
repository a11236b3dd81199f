// FontLibrary: the fonts of the game by name ("Andika" -> Andika-Regular.ttf)
// from one search folder, each name and pixel size opened once and cached.
// A font that cannot be found or read logs one error per name (naming the
// file) and is replaced by the engine's built-in letters, so a message can
// always be read. Components reach it as a world service.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/render/Font.h"

namespace engine {

class Log;

class FontLibrary {
 public:
  explicit FontLibrary(Log& log) : log_(log) {}

  // The folder font files are looked up in (the application's resources/fonts).
  void SetSearchFolder(std::string folder);
  const std::string& SearchFolder() const { return folder_; }

  // The font `name` at `pixelSize`; the built-in letters when it is missing
  // or unreadable; none only for an unusable size.
  std::shared_ptr<Font> Get(const std::string& name, int pixelSize);
  // Closes every cached font (they stay alive while a caller holds them).
  void Clear();

 private:
  // The file for a name: the name itself, then name-Regular.ttf, name.ttf, name.otf.
  std::string ResolvePath(const std::string& name) const;

  Log& log_;
  std::string folder_;
  std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts_;
  std::set<std::string> failed_;  // names already reported, so the log is not flooded every frame
};

}  // namespace engine
