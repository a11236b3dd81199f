/*
 * Gives one child's settings as typed fields on top of PlayerSettings, which holds the file's
 * lines. Read takes each value by its key and checks it; one that does not fit is reported and the
 * default stays. Save reads the file afresh, sets only the keys kept here and writes it back, so
 * changes made meanwhile to other lines survive. SecondsLeft and AddPlayed touch no file.
 */
#include "progress/ChildSettings.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iterator>

#include "progress/PlayerSettings.h"

namespace {

bool ReadInt(const std::string& value, int& out) {
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size()) return false;
  out = number;
  return true;
}

bool IsDay(const std::string& value) {
  if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
  for (std::size_t i = 0; i < value.size(); ++i)
    if (i != 4 && i != 7 && (value[i] < '0' || value[i] > '9')) return false;
  return true;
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

ChildSettings ChildSettings::Read(const std::string& folder, std::vector<std::string>& problems) {
  const PlayerSettings file = PlayerSettings::Read(folder, problems);
  ChildSettings settings;
  settings.pace = file.GetPace(&problems);
  const auto bad = [&](const char* key, const std::string& value) {
    problems.push_back(std::string(PlayerSettings::kFileName) + ": \"" + value +
                       "\" is not a value of " + key);
  };
  // Leaves `out` alone when the key is missing, and also when the value is no whole number or lies
  // outside low to high, which is reported; both ends are allowed.
  const auto number = [&](const char* key, int low, int high, int& out) {
    const auto value = file.Value(key);
    if (!value) return;
    int read = 0;
    if (ReadInt(*value, read) && read >= low && read <= high)
      out = read;
    else
      bad(key, *value);
  };
  number("musicVolume", 0, 100, settings.musicVolume);
  number("voiceVolume", 0, 100, settings.voiceVolume);
  // Two checks in a row, yet a bad limit is reported once: 90 fails the range, so `limit` keeps
  // the default 0, which is in the list; 20 passes the range and is caught by the search.
  int limit = settings.dailyMinutes;
  number("dailyMinutes", 0, 60, limit);
  if (std::find(std::begin(kDailyLimits), std::end(kDailyLimits), limit) != std::end(kDailyLimits))
    settings.dailyMinutes = limit;
  else
    bad("dailyMinutes", std::to_string(limit));
  for (auto [key, field] : {std::pair{"playedDay", &settings.playedDay},
                            std::pair{"breakLiftedDay", &settings.breakLiftedDay}})
    if (const auto value = file.Value(key)) {
      if (IsDay(*value))
        *field = *value;
      else
        bad(key, *value);
    }
  int seconds = 0;
  number("playedSeconds", 0, 24 * 3600, seconds);
  settings.playedSeconds = seconds;
  return settings;
}

bool ChildSettings::Save(const std::string& folder, std::string& why) const {
  std::vector<std::string> problems;
  PlayerSettings file = PlayerSettings::Read(folder, problems);
  // Writing over a file that cannot be read would lose what it holds.
  if (!file.CanWrite()) {
    why = problems.empty() ? "player.conf cannot be read" : problems.front();
    return false;
  }
  // A pace never set stays unset, so a child keeps following the default.
  if (file.Value(PlayerSettings::kPaceKey) || pace != file.GetPace()) file.SetPace(pace);
  // A key the file lacks is written only once it differs from the default.
  const ChildSettings defaults;
  // For a new child a volume of 100 adds no line and 80 adds one; going back to 100 then rewrites
  // that line, since the key is there by now.
  const auto keep = [&](const char* key, const std::string& value, const std::string& fallback) {
    if (file.Value(key) || value != fallback) file.SetValue(key, value);
  };
  keep("musicVolume", std::to_string(musicVolume), std::to_string(defaults.musicVolume));
  keep("voiceVolume", std::to_string(voiceVolume), std::to_string(defaults.voiceVolume));
  keep("dailyMinutes", std::to_string(dailyMinutes), std::to_string(defaults.dailyMinutes));
  keep("playedDay", playedDay, "");
  // Written even when 0, so that the count in the file belongs to the day beside it. The fraction
  // is cut: 90.7 becomes 90.
  if (!playedDay.empty())
    file.SetValue("playedSeconds", std::to_string(static_cast<int>(playedSeconds)));
  keep("breakLiftedDay", breakLiftedDay, "");
  return file.Write(why);
}

// A limit of 30 after 1750 seconds on `day` leaves 1800 - 1750 = 50; when `playedDay` is another
// day, all 1800 are left.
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
  // Stops at 86400, the most that Read accepts, so a saved count can be read back.
  playedSeconds = std::min(playedSeconds + seconds, 24.0 * 3600);
}
