// UserConfig: the game's settings for this user, from
// $XDG_CONFIG_HOME/WordWorks/wordworks.conf (~/.config/... when that is not
// set): one "key = value" a line, '#' starts a comment. A line that does not
// read is logged and left out; the game starts either way.
//   kiosk = true     full screen, and no key or close request ends the game
#pragma once

#include <string>
#include <vector>

struct UserConfig {
  bool kiosk = false;

  // The file's path for this user; empty when neither XDG_CONFIG_HOME nor HOME is set.
  static std::string DefaultPath();
  // Reads `path`; a missing file is the defaults. Each problem, with the file
  // and its line, goes to `problems`.
  static UserConfig Read(const std::string& path, std::vector<std::string>& problems);
  // Reads `text` as the file `origin` holds it.
  static UserConfig Parse(const std::string& text, const std::string& origin,
                          std::vector<std::string>& problems);
};
