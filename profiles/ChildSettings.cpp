/*
 * Turns one child's text settings into typed values and back. Read loads the file and hands its
 * text to Parse, where a line changes a field only when its value passes the check for that key;
 * otherwise it is reported and the field stays. Save goes the other way: it reads the file again,
 * lets Merged put the current values into that text and replaces the file. SecondsLeft and
 * AddPlayed work on the fields alone, with the day passed in, so a new count reaches the disk only
 * through Save.
 */
#include "profiles/ChildSettings.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/io/Storage.h"

namespace {

constexpr std::size_t kMaxFileBytes = 64 * 1024;

std::string Trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The whole text must be the number: "80" reads, while "80%" and an empty value fail and leave
// `out` as it was.
bool ReadInt(const std::string& value, int& out) {
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size()) return false;
  out = number;
  return true;
}

// Checks the shape, not the calendar, which is enough because days are compared here for equality
// and never put in order.
bool IsDay(const std::string& value) {
  if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
  for (std::size_t i = 0; i < value.size(); ++i)
    if (i != 4 && i != 7 && (value[i] < '0' || value[i] > '9')) return false;
  return true;
}

// The key of a "key = value" line; empty for comments, blanks and lines without '='.
std::string KeyOf(const std::string& line) {
  const std::string trimmed = Trimmed(line);
  if (trimmed.empty() || trimmed.front() == '#') return {};
  const auto equals = trimmed.find('=');
  return equals == std::string::npos ? std::string() : Trimmed(trimmed.substr(0, equals));
}

}  // namespace

std::string ChildSettings::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  return day;
}

ChildSettings ChildSettings::Parse(const std::string& text, std::vector<std::string>& problems) {
  ChildSettings settings;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    const std::string key = KeyOf(line);
    if (key.empty()) continue;
    // Splits at the first '=', as KeyOf does, so a value may hold further ones. A '#' behind the
    // value is part of it: "50 # low" does not read as a volume.
    const std::string value = Trimmed(line.substr(line.find('=') + 1));
    const auto bad = [&] {
      problems.push_back(std::string(kFileName) + ":" + std::to_string(lineNo) + ": \"" + value +
                         "\" is not a value of " + key);
    };
    if (key == "musicVolume" || key == "voiceVolume") {
      if (ReadInt(value, number) && number >= 0 && number <= 100)
        (key == "musicVolume" ? settings.musicVolume : settings.voiceVolume) = number;
      else
        bad();
    } else if (key == "dailyMinutes") {
      // The limit must be one of the listed ones: 30 is taken, 20 is reported and the field stays.
      if (ReadInt(value, number) && std::find(std::begin(kDailyLimits), std::end(kDailyLimits),
                                              number) != std::end(kDailyLimits))
        settings.dailyMinutes = number;
      else
        bad();
    } else if (key == "playedDay" || key == "breakLiftedDay") {
      if (IsDay(value))
        (key == "playedDay" ? settings.playedDay : settings.breakLiftedDay) = value;
      else
        bad();
    } else if (key == "playedSeconds") {
      // 24 * 3600 = 86400 is also where AddPlayed stops, so a saved count passes this check.
      if (ReadInt(value, number) && number >= 0 && number <= 24 * 3600)
        settings.playedSeconds = number;
      else
        bad();
    }
  }
  return settings;
}

ChildSettings ChildSettings::Read(const std::string& folder, std::vector<std::string>& problems) {
  const engine::Storage storage(folder);
  if (!storage.Exists(kFileName)) return {};
  engine::Storage::Bytes bytes;
  bool tooLarge = false;
  std::string why;
  if (!storage.ReadCapped(kFileName, kMaxFileBytes, bytes, tooLarge, why)) {
    problems.push_back(tooLarge ? std::string(kFileName) + " is too long" : why);
    return {};
  }
  return Parse(std::string(bytes.begin(), bytes.end()), problems);
}

std::vector<std::pair<std::string, std::string>> ChildSettings::Owned() const {
  std::vector<std::pair<std::string, std::string>> owned = {
      {"musicVolume", std::to_string(musicVolume)},
      {"voiceVolume", std::to_string(voiceVolume)},
      {"dailyMinutes", std::to_string(dailyMinutes)},
  };
  // The seconds mean nothing without their day, so the two are written together or not at all. The
  // cast drops the fraction: 59.9 is written as 59.
  if (!playedDay.empty()) {
    owned.emplace_back("playedDay", playedDay);
    owned.emplace_back("playedSeconds", std::to_string(static_cast<int>(playedSeconds)));
  }
  if (!breakLiftedDay.empty()) owned.emplace_back("breakLiftedDay", breakLiftedDay);
  return owned;
}

// Walks the old text line by line so that comments, unknown keys and the order survive. The first
// line of an owned key is replaced where it stands, later ones of that key are dropped, and owned
// keys the text lacks follow at the end. With a new volume of 70, "musicVolume = 50" becomes
// "musicVolume = 70" in its old place.
std::string ChildSettings::Merged(const std::string& oldText) const {
  const auto owned = Owned();
  std::set<std::string> written;
  std::string out;
  std::istringstream in(oldText);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = KeyOf(line);
    const auto it = std::find_if(owned.begin(), owned.end(),
                                 [&](const auto& entry) { return entry.first == key; });
    if (key.empty() || it == owned.end()) {
      out += line + "\n";  // someone else's setting, or a comment
    } else if (written.insert(key).second) {
      out += key + " = " + it->second + "\n";
    }
  }
  for (const auto& [key, value] : owned)
    if (!written.count(key)) out += key + " = " + value + "\n";
  return out;
}

bool ChildSettings::Save(const std::string& folder, std::string& why) const {
  engine::Storage storage(folder);
  if (!storage.IsReady()) {
    why = storage.FolderError();
    return false;
  }
  std::string old;
  if (storage.Exists(kFileName)) {
    engine::Storage::Bytes bytes;
    bool tooLarge = false;
    // Writing over a file that cannot be read would lose the settings it holds.
    if (!storage.ReadCapped(kFileName, kMaxFileBytes, bytes, tooLarge, why)) return false;
    old.assign(bytes.begin(), bytes.end());
  }
  return storage.ReplaceAtomically(kFileName, Merged(old), why);
}

// With a limit of 15 and 600 seconds played on `day`, 900 - 600 = 300 are left; a count from
// another day is ignored, which leaves 900. The result can go below zero, and TimeIsUp takes that
// as up.
double ChildSettings::SecondsLeft(const std::string& day) const {
  constexpr double kUnlimited = 1e9;
  if (dailyMinutes <= 0 || breakLiftedDay == day) return kUnlimited;
  const double played = playedDay == day ? playedSeconds : 0;
  return dailyMinutes * 60.0 - played;
}

void ChildSettings::AddPlayed(const std::string& day, double seconds) {
  if (playedDay != day) {
    playedDay = day;
    playedSeconds = 0;
  }
  playedSeconds = std::min(playedSeconds + seconds, 24.0 * 3600);
}
