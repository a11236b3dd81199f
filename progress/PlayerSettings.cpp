/*
 * Holds a settings file as a list of lines, each with its raw text beside the key and value found
 * in it, so that lines nobody sets are written back with their text unchanged. Read fills the list
 * through Parse, Value looks a key up, SetValue changes lines in memory and Write replaces the
 * file. When a file is there but its reading fails, canWrite_ is cleared and Write refuses, or a
 * list without the file's lines would take its place.
 */
#include "progress/PlayerSettings.h"

#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/io/Storage.h"

namespace {

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// A settings file is a few lines; anything longer is not one.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

}  // namespace

// A missing folder or file is not reported as a problem and gives settings without lines.
PlayerSettings PlayerSettings::Read(const std::string& folder, std::vector<std::string>& problems) {
  PlayerSettings settings(folder);
  // Reading makes no folder: only a write may.
  std::error_code ignored;
  if (!std::filesystem::is_directory(folder, ignored)) return settings;
  engine::Storage storage(folder);
  if (!storage.IsReady() || !storage.Exists(kFileName)) return settings;
  engine::Storage::Bytes bytes;
  bool tooLarge = false;
  std::string why;
  if (!storage.ReadCapped(kFileName, kMaxFileBytes, bytes, tooLarge, why)) {
    problems.push_back(settings.Path() + ": " +
                       (tooLarge ? "longer than a settings file can be" : why) +
                       "; the defaults are used and the file is left as it is");
    settings.canWrite_ = false;
    return settings;
  }
  // Parse returns a new object, so the flag is set after this assignment, which would overwrite
  // it.
  settings = Parse(folder, std::string(bytes.begin(), bytes.end()), problems);
  settings.wasRead_ = true;
  return settings;
}

// For "pace = book # note" the text stays whole, while key and value become "pace" and "book".
// Blank lines, comments and lines that do not read keep an empty key, which SetValue never
// matches.
PlayerSettings PlayerSettings::Parse(const std::string& folder, const std::string& text,
                                     std::vector<std::string>& problems) {
  PlayerSettings settings(folder);
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    Line line{raw, {}, {}};
    std::string content = raw;
    if (const auto hash = content.find('#'); hash != std::string::npos) content.erase(hash);
    content = Trim(content);
    if (!content.empty()) {
      const auto equals = content.find('=');
      std::string key =
          equals == std::string::npos ? std::string() : Trim(content.substr(0, equals));
      if (key.empty()) {
        problems.push_back(settings.Path() + ":" + std::to_string(number) + ": \"" + content +
                           "\" is not \"key = value\"; kept as it is and left out");
      } else {
        line.key = std::move(key);
        line.value = Trim(content.substr(equals + 1));
      }
    }
    settings.lines_.push_back(std::move(line));
  }
  return settings;
}

std::string PlayerSettings::Path() const { return folder_ + "/" + kFileName; }

// The last line of a repeated key wins, and "key =" gives an empty value, not none.
std::optional<std::string> PlayerSettings::Value(std::string_view key) const {
  std::optional<std::string> found;
  for (const Line& line : lines_)
    if (line.key == key) found = line.value;
  return found;
}

// Refuses what Parse would not read back the same: the value "a#b" would return as "a". A refusal
// leaves the lines as they were.
bool PlayerSettings::SetValue(std::string_view key, std::string_view value) {
  const auto readsBack = [](std::string_view text, bool isKey) {
    if (text != Trim(text)) return false;
    for (const char c : text)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '#' || (isKey && c == '='))
        return false;
    return true;
  };
  if (key.empty() || !readsBack(key, true) || !readsBack(value, false)) return false;
  bool set = false;
  // Changes every line of the key, so that no older duplicate disagrees. The text is built anew
  // from key and value, so a comment behind the old value goes.
  for (Line& line : lines_) {
    if (line.key != key) continue;
    line.value = std::string(value);
    line.text = line.key + " = " + line.value;
    set = true;
  }
  if (!set)
    lines_.push_back(
        {std::string(key) + " = " + std::string(value), std::string(key), std::string(value)});
  return true;
}

// `problems` may be null, for a caller that only wants the pace.
Pace PlayerSettings::GetPace(std::vector<std::string>* problems) const {
  const std::optional<std::string> value = Value(kPaceKey);
  if (!value) return kNewPlayerPace;
  if (const std::optional<Pace> pace = PaceFromName(*value)) return *pace;
  if (problems)
    problems->push_back(Path() + ": pace is book, adaptive or untimed, not \"" + *value +
                        "\"; a new player's pace (" + PaceName(kNewPlayerPace) + ") is used");
  return kNewPlayerPace;
}

void PlayerSettings::SetPace(Pace pace) { SetValue(kPaceKey, PaceName(pace)); }

std::string PlayerSettings::Text() const {
  std::string text;
  // Each line gets a line end, so a last line that had none gains one.
  for (const Line& line : lines_) text += line.text + "\n";
  return text;
}

bool PlayerSettings::Write(std::string& error) const {
  if (!canWrite_) {
    error = Path() + " could not be read, so it is not replaced";
    return false;
  }
  engine::Storage storage(folder_);
  if (!storage.IsReady()) {
    error = storage.FolderError();
    return false;
  }
  return storage.ReplaceAtomically(kFileName, Text(), error);
}
