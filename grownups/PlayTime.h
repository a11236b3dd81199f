// PlayTime: the daily time limit a grown-up set for the child playing. It
// counts the time played today into the child's player.conf (every half
// minute, so a closed game loses little), and once the limit is reached it
// lets the game in progress finish: the map then shows a friendly "time for a
// break" screen that only the grown-ups' gate lifts, for the rest of the day.
// One per world, surviving scene loads; made by the map.
//
// What counts: time with the game open, on screen and touched. A game left
// alone (the child walked away, the window hidden, the tablet asleep) counts
// for kAwayAfter after the last touch, then not until the next one; a break
// does not count. Each second goes to the local day it was played on: a
// session over midnight counts to both days, and the new day starts with the
// whole limit and lifts a break of the day before. The seconds come from the
// frame steps, never from the wall clock, so a tablet's clock set back or on
// counts no negative or huge time; it only moves the count to another day.
#pragma once

#include <functional>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "progress/ChildSettings.h"
#include "wordmemory/Moment.h"

class PlayTime : public engine::Behaviour {
  ENGINE_COMPONENT(PlayTime)

 public:
  static constexpr const char* kObjectName = "PlayTime";
  static constexpr int kSortingOrder = 27500;   // over the map, under the gate
  static constexpr double kKeepEvery = 30;      // seconds between writes of the time played
  static constexpr double kAwayAfter = 5 * 60;  // seconds without a touch that still count
  // A longer step between two frames (the tablet asleep) is not play.
  static constexpr double kLongestStep = 60;
  static constexpr const char* kMapScene = "LevelSelection";

  static PlayTime& Ensure(engine::World& world);

  bool BreakShown() const;
  // The break screen's grown-ups button: the gate, then no limit for today.
  void AskToLift();
  // Where the local day comes from; tests set their own (none: Moment::Now).
  // What was counted and not yet kept goes to the new clock's day.
  void SetClock(std::function<Moment()> clock);
  // Keeps what was counted, then reads the playing child's settings again
  // (a grown-up changed them in the corner).
  void ReadChild();
  // One step of `seconds` with the game open; `touched`: the child touched it
  // in the step. Update calls it with each frame; tests with steps of their own.
  void Count(double seconds, bool touched);
  const ChildSettings& Settings() const { return settings_; }
  // The day the time is counted to now (empty before the first step).
  const std::string& CountingDay() const { return countingDay_; }

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Build();
  void Keep();
  void StartDay(const std::string& day);
  Moment Now() const;

  engine::Handle<engine::SceneObject> screen_;
  ChildSettings settings_;
  std::string child_;
  std::function<Moment()> clock_;
  std::string countingDay_;
  double unkept_ = 0;
  double untouched_ = 0;  // seconds since the last touch
};
