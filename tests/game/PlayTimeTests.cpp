// The daily time limit over the day's end and the tablet's clock: each
// second played goes to the day it was played on, a new day starts with the
// whole limit and lifts the break, a game left alone stops counting, and a
// clock set back or on never counts negative or more than was played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "grownups/PlayTime.h"
#include "progress/ChildSettings.h"
#include "progress/PlayerSettings.h"
#include "tests/fixtures/harness/GameHarness.h"
#include "wordmemory/Moment.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;

constexpr const char* kFirstDay = "2030-03-14";
constexpr double kStep = 10;  // seconds, as many frames would count them
constexpr int kLimit = 60;    // minutes a day

// The tablet's clock at `minutes` after 00:00 on kFirstDay.
Moment At(double minutes) {
  const auto seconds = static_cast<std::int64_t>(std::llround(minutes * 60));
  return {1900000000 + seconds, Moment::ShiftDay(kFirstDay, static_cast<int>(seconds / 86400))};
}

std::string Day(int n) { return Moment::ShiftDay(kFirstDay, n); }

// One stretch of a session: its minutes, touched or left alone, and the
// tablet's clock set to another time (minutes after 00:00 of kFirstDay) first.
struct Stretch {
  double minutes;
  bool touched = true;
  std::optional<double> clockSetTo = std::nullopt;
};

struct Session {
  const char* what;
  double startAt;       // minutes after 00:00 of kFirstDay
  double playedBefore;  // minutes already played on the day it starts
  std::vector<Stretch> stretches;
  std::map<std::string, double> minutesPerDay;  // counted to each day, to within a step
  bool breakSeen;                               // the break was shown on the way
  bool breakAtTheEnd;
};

TEST(PlayTimeDays, EachMinuteGoesToItsDayAndANewDayLiftsTheBreak) {
  const std::vector<Session> sessions = {
      {"all before midnight", 20 * 60, 10, {{20}}, {{Day(0), 30}}, false, false},
      {"over midnight, under the limit",
       23 * 60 + 50,
       45,
       {{20}},
       {{Day(0), 55}, {Day(1), 10}},
       false,
       false},
      {"the limit reached at 23:50, the break lifts at midnight",
       23 * 60 + 40,
       50,
       {{30}},
       {{Day(0), 60}, {Day(1), 10}},
       true,
       false},
      {"over two midnights",
       23 * 60 + 30,
       0,
       {{25 * 60}},
       {{Day(0), 30}, {Day(1), 60}, {Day(2), 30}},
       true,
       false},
      {"the limit reached today stays until midnight",
       9 * 60,
       40,
       {{30}},
       {{Day(0), 60}},
       true,
       true},
      {"left alone: five minutes count, then none until a touch",
       10 * 60,
       0,
       {{10}, {20, false}, {5}},
       {{Day(0), 20}},
       false,
       false},
      {"the clock set back over midnight",
       24 * 60 + 10,
       10,
       {{10}, {20, true, 23 * 60 + 50}},
       {{Day(0), 10}, {Day(1), 20}},
       false,
       false},
      {"the clock set back within the day",
       12 * 60,
       0,
       {{10}, {10, true, 11 * 60}},
       {{Day(0), 20}},
       false,
       false},
      {"the clock set on a day",
       10 * 60,
       0,
       {{5}, {5, true, 24 * 60 + 10 * 60 + 5}},
       {{Day(0), 5}, {Day(1), 5}},
       false,
       false},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.what);
    GameHarness game;
    game.Boot();
    ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton", 30));
    ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    PlayTime& time = PlayTime::Ensure(game.App().GetWorld());

    double now = session.startAt;
    time.SetClock([&now] { return At(now); });
    const std::string startDay = At(now).day;
    {
      std::ofstream conf(fs::path(game.DataFolder()) / PlayerSettings::kFileName);
      conf << "dailyMinutes = " << kLimit << "\nplayedDay = " << startDay
           << "\nplayedSeconds = " << session.playedBefore * 60 << "\n";
    }
    time.ReadChild();

    // What the child's file says each day got, the most it said.
    std::map<std::string, double> counted;
    double played = session.playedBefore;
    bool breakSeen = false;
    const auto look = [&] {
      std::vector<std::string> problems;
      const ChildSettings kept = ChildSettings::Read(game.DataFolder(), problems);
      EXPECT_TRUE(problems.empty());
      EXPECT_GE(kept.playedSeconds, 0);
      EXPECT_LE(kept.playedSeconds, played * 60 + 1) << "more than was played";
      double& most = counted[kept.playedDay];
      most = std::max(most, kept.playedSeconds / 60);
      breakSeen = breakSeen || time.BreakShown();
    };
    for (const Stretch& stretch : session.stretches) {
      if (stretch.clockSetTo) now = *stretch.clockSetTo;
      for (double left = stretch.minutes * 60; left > 0; left -= kStep) {
        now += kStep / 60;
        played += kStep / 60;
        time.Count(kStep, stretch.touched);
        look();
      }
    }
    time.ReadChild();  // keeps what was counted last
    look();
    // The step in which the clock is set counts to the day it began on.
    ASSERT_EQ(counted.size(), session.minutesPerDay.size());
    for (const auto& [day, minutes] : session.minutesPerDay)
      EXPECT_NEAR(counted[day], minutes, kStep / 60 + 1e-9) << day;
    EXPECT_EQ(breakSeen, session.breakSeen);
    EXPECT_EQ(time.BreakShown(), session.breakAtTheEnd);
  }
}

}  // namespace
