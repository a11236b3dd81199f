// ChildSettings: what a grown-up set for one child in the corner, kept in the
// child's player.conf (PlayerSettings, beside the save file) with the pace:
// the volumes of the music and of the voice and effects, and the daily time
// limit with the time played today. The file's other lines stay as they were.
#pragma once

#include <string>
#include <vector>

#include "runtime/Pace.h"

struct ChildSettings {
  // The limits a grown-up can pick, in minutes; 0 is none.
  static constexpr int kDailyLimits[] = {0, 15, 30, 45, 60};

  int musicVolume = 100;  // percent
  int voiceVolume = 100;  // percent, the voice and the effects
  int dailyMinutes = 0;   // one of kDailyLimits
  Pace pace = kNewPlayerPace;
  // Time played on `playedDay` (YYYY-MM-DD, local); another day starts at 0.
  std::string playedDay;
  double playedSeconds = 0;
  // The day a grown-up lifted the break through the gate: no limit for the rest of it.
  std::string breakLiftedDay;

  // The settings of the child whose files are in `folder`; a missing file gives
  // the defaults, a value that does not read is named in `problems` and left at its default.
  static ChildSettings Read(const std::string& folder, std::vector<std::string>& problems);
  // Writes these over the child's player.conf atomically, keeping its other lines.
  bool Save(const std::string& folder, std::string& why) const;

  // Seconds left today on `day` (unlimited: a large number).
  double SecondsLeft(const std::string& day) const;
  bool TimeIsUp(const std::string& day) const { return SecondsLeft(day) <= 0; }
  // Adds played time to `day`, starting the count again on a new day.
  void AddPlayed(const std::string& day, double seconds);
  // Today's local date as YYYY-MM-DD.
  static std::string Today();
};
