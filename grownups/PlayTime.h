// PlayTime: the daily time limit a grown-up set for the child playing. It
// counts the time played today into the child's player.conf (every half
// minute, so a closed game loses little), and once the limit is reached it
// lets the game in progress finish: the map then shows a friendly "time for a
// break" screen that only the grown-ups' gate lifts, for the rest of the day.
// One per world, surviving scene loads; made by the map.
#pragma once

#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "progress/ChildSettings.h"

class PlayTime : public engine::Behaviour {
  ENGINE_COMPONENT(PlayTime)

 public:
  static constexpr const char* kObjectName = "PlayTime";
  static constexpr int kSortingOrder = 27500;  // over the map, under the gate
  static constexpr double kKeepEvery = 30;     // seconds between writes of the time played
  static constexpr const char* kMapScene = "LevelSelection";

  static PlayTime& Ensure(engine::World& world);

  bool BreakShown() const;
  // The break screen's grown-ups button: the gate, then no limit for today.
  void AskToLift();
  // The day as the limit counts it; tests set it (empty: today's local date).
  void SetDay(std::string day) { day_ = std::move(day); }
  const ChildSettings& Settings() const { return settings_; }

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Build();
  void ReadChild();
  void Keep();
  std::string Day() const;

  engine::Handle<engine::SceneObject> screen_;
  ChildSettings settings_;
  std::string child_;
  std::string day_;
  double unkept_ = 0;
};
