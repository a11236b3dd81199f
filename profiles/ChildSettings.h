// ChildSettings: what a grown-up set for one child, in "player.conf" beside the
// child's save file (one "key = value" a line, '#' for comments): the volumes of
// the music and of the voice and effects, and the daily time limit, with the
// time played today. Lines it does not know (the pace, a newer game's keys) are
// kept as they are when it writes the file, so two writers never erase each
// other's settings.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ChildSettings {
  static constexpr const char* kFileName = "player.conf";
  // The limits a grown-up can pick, in minutes; 0 is none.
  static constexpr int kDailyLimits[] = {0, 15, 30, 45, 60};

  int musicVolume = 100;  // percent
  int voiceVolume = 100;  // percent, the voice and the effects
  int dailyMinutes = 0;   // one of kDailyLimits
  // Time played on `playedDay` (YYYY-MM-DD, local); another day starts at 0.
  std::string playedDay;
  double playedSeconds = 0;
  // The day a grown-up lifted the break through the gate: no limit for the rest of it.
  std::string breakLiftedDay;

  // The child's file in `folder`; a missing file gives the defaults, a line
  // that does not read is named in `problems` and left at its default.
  static ChildSettings Read(const std::string& folder, std::vector<std::string>& problems);
  // Writes this over the file atomically, keeping the lines it does not own.
  bool Save(const std::string& folder, std::string& why) const;
  static ChildSettings Parse(const std::string& text, std::vector<std::string>& problems);
  std::string Merged(const std::string& oldText) const;

  // Seconds left today on `day` (unlimited: a large number).
  double SecondsLeft(const std::string& day) const;
  bool TimeIsUp(const std::string& day) const { return SecondsLeft(day) <= 0; }
  // Adds played time to `day`, starting the count again on a new day.
  void AddPlayed(const std::string& day, double seconds);
  // Today's local date as YYYY-MM-DD.
  static std::string Today();

 private:
  std::vector<std::pair<std::string, std::string>> Owned() const;
};
