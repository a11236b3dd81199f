/*
 * Turns the lines of the settings file into a UserConfig. Read loads the whole file and hands it
 * to Parse, which starts from the defaults, changes them line by line and collects a message for
 * each line it leaves out.
 */
#include "app/UserConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  // Cannot be npos here, since a character to keep was found above. For " ab " first is 1 and last
  // is 2, so two characters are kept.
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string UserConfig::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The XDG rule: a relative XDG_CONFIG_HOME is ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/WordWorks/wordworks.conf";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.config/WordWorks/wordworks.conf";
  return {};
}

UserConfig UserConfig::Read(const std::string& path, std::vector<std::string>& problems) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  // A file that exists but cannot be opened counts as missing too, and adds no problem.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, problems);
}

UserConfig UserConfig::Parse(const std::string& text, const std::string& origin,
                             std::vector<std::string>& problems) {
  UserConfig config;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = origin + ":" + std::to_string(number) + ": ";
    // Cut before the split, so "kiosk = yes # TV" reads as "kiosk = yes"; a value therefore cannot
    // contain '#'.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      problems.push_back(where + "\"" + line + "\" is not \"key = value\"; left out");
      continue;
    }
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (key == "kiosk") {
      // The match is exact, so "True" is refused. A refused value keeps what an earlier line set,
      // and of several good lines the last one wins.
      if (value == "true" || value == "yes" || value == "1") {
        config.kiosk = true;
      } else if (value == "false" || value == "no" || value == "0") {
        config.kiosk = false;
      } else {
        problems.push_back(where + "kiosk takes true or false, not \"" + value + "\"; left out");
      }
    } else {
      problems.push_back(where + "no setting is called \"" + key + "\"; left out");
    }
  }
  return config;
}
