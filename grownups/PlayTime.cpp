/*
 * Adds up frame steps and puts a full-screen panel over the map when the day's limit is reached.
 * Update passes each step to Count, which gathers seconds in unkept_ until Keep adds them to the
 * child's file. The time played so far is therefore settings_ and unkept_ together, and both
 * belong to child_ and countingDay_. Whenever the child or the day changes, Keep has to run first,
 * while those two still name whose seconds they are. The panel goes away on a new day or when the
 * gate is passed.
 */
#include "grownups/PlayTime.h"

#include <utility>

#include "core/GrownUpGate.h"
#include "core/ScreenParts.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "grownups/RobotBadge.h"
#include "profiles/ProfileList.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

PlayTime& PlayTime::Ensure(engine::World& world) {
  if (PlayTime* found = world.FindFirst<PlayTime>()) return *found;
  engine::SceneObject& object = world.PersistentScene().CreateObject(kObjectName, nullptr, true);
  return object.AddComponent<PlayTime>();
}

void PlayTime::OnCreate() {
  // The screen comes first, because ReadChild colours the robot on it.
  Build();
  ReadChild();
}

void PlayTime::Build() {
  engine::SceneObject& owner = Owner();
  owner.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  engine::SceneObject& screen = ScreenParts::Child(owner, "Screen", {0, 0}, {1920, 1080});
  ScreenParts::Box(screen, {0.55f, 0.78f, 0.95f, 1});
  engine::Text& title = ScreenParts::Label(
      ScreenParts::Child(screen, "Title", {0, 330}, {1600, 160}), "Time for a break!", 110);
  title.color = {0.23f, 0.18f, 0.29f, 1};
  RobotBadge::Build(*this, screen, "Robot", {0, 20}, 360);
  engine::Text& words =
      ScreenParts::Label(ScreenParts::Child(screen, "Words", {0, -260}, {1600, 120}),
                         "You played well today. See you tomorrow!", 60);
  words.color = {0.23f, 0.18f, 0.29f, 1};
  // Small and in the corner: for the grown-up, not a target a child goes for.
  ScreenParts::WordButton(
      *this, screen, "GrownUps", "Grown-ups", {780, -460}, {300, 130}, ScreenParts::kCalm,
      [this] { AskToLift(); }, 40);
  screen.SetActive(false);
  screen_ = engine::Handle<engine::SceneObject>(&screen);
}

Moment PlayTime::Now() const { return clock_ ? clock_() : Moment::Now(); }

void PlayTime::SetClock(std::function<Moment()> clock) {
  clock_ = std::move(clock);
  // The next Count takes its day from the new clock. Until then Keep returns early and the seconds
  // wait in unkept_.
  countingDay_.clear();
}

void PlayTime::ReadChild() {
  // Keep finds the file through child_, so the seconds are written before child_ moves on to the
  // next child.
  Keep();
  child_ = UserDataManager::ProfileId();
  std::vector<std::string> problems;
  settings_ = ChildSettings::Read(UserDataManager::PlayerFolder(), problems);
  for (const std::string& problem : problems) GetLog().Warning("Play time: " + problem);
  std::string problem;
  const ProfileList list = ProfileList::Read(UserDataManager::DataFolder(), problem);
  engine::SceneObject* screen = screen_.Get();
  engine::SceneObject* robot = screen ? screen->Find("Robot") : nullptr;
  if (const Profile* child = list.Find(child_); child && robot)
    RobotBadge::SetRobot(*robot, child->robot);
}

void PlayTime::Keep() {
  if (unkept_ <= 0 || child_.empty() || countingDay_.empty()) return;
  // The file is read again so that what the corner changed meanwhile stays.
  std::vector<std::string> problems;
  ChildSettings now =
      ChildSettings::Read(ProfileList::FolderOf(UserDataManager::DataFolder(), child_), problems);
  now.AddPlayed(countingDay_, unkept_);
  unkept_ = 0;
  std::string why;
  if (!now.Save(ProfileList::FolderOf(UserDataManager::DataFolder(), child_), why))
    GetLog().Warning("Play time: not kept: " + why);
  // After a switch of child, ReadChild calls this for the one who played before; settings_ must
  // not take over that child's values.
  if (child_ == UserDataManager::ProfileId()) settings_ = now;
}

void PlayTime::Update() {
  if (UserDataManager::ProfileId() != child_) ReadChild();
  engine::Application* app = GameRuntime::Application();
  Count(DeltaTime(), app && app->GetInput().TouchedThisFrame());
}

void PlayTime::Count(double seconds, bool touched) {
  if (countingDay_.empty()) countingDay_ = Now().day;
  // The test is negated so that NaN, which fails every comparison, also becomes 0, like a negative
  // or too long step. A step of 60 seconds counts whole, one of 61 counts nothing.
  if (!(seconds >= 0 && seconds <= kLongestStep)) seconds = 0;
  // Updated before the check below, so a step with a touch counts at once, even after a long
  // absence. With steps of one second, the 300th without a touch still counts and the 301st does
  // not.
  untouched_ = touched ? 0 : untouched_ + seconds;
  // A break is not play, nor a game left alone; without a limit there is nothing to count against.
  if (!BreakShown() && settings_.dailyMinutes > 0 && untouched_ <= kAwayAfter) unkept_ += seconds;
  // The step counts to the day it began on; after midnight a new day begins.
  if (const std::string day = Now().day; day != countingDay_)
    StartDay(day);
  else if (unkept_ >= kKeepEvery)
    Keep();

  if (BreakShown() || settings_.dailyMinutes <= 0) return;
  // The seconds not yet written are added to a copy, since Keep will add the same ones for good
  // later. With 1190 seconds played in settings_ and 10 in unkept_, the check sees 1200 without
  // waiting for the next write.
  ChildSettings counted = settings_;
  counted.AddPlayed(countingDay_, unkept_);
  if (!counted.TimeIsUp(countingDay_)) return;
  // The game in progress plays to its end; the break waits for the map.
  engine::Application* app = GameRuntime::Application();
  // Outside the map nothing is remembered: the check simply runs again with each step until the
  // map is the active scene.
  if (!app || app->GetScenes().ActiveSceneName() != kMapScene) return;
  Keep();
  if (engine::SceneObject* screen = screen_.Get()) screen->SetActive(true);
  GetLog().Info("Play time: time for a break (" + std::to_string(settings_.dailyMinutes) +
                " minutes today)");
}

void PlayTime::StartDay(const std::string& day) {
  // Writes under the old countingDay_, so it has to come before the new day is set.
  Keep();
  countingDay_ = day;
  // The file holds one day: the new one starts at nothing played.
  settings_.AddPlayed(day, 0);
  engine::SceneObject* screen = screen_.Get();
  if (!screen || !screen->ActiveSelf()) return;
  screen->SetActive(false);
  GetLog().Info("Play time: a new day, the break is over");
}

bool PlayTime::BreakShown() const {
  const engine::SceneObject* screen = screen_.Get();
  return screen && screen->ActiveSelf();
}

void PlayTime::AskToLift() {
  // The gate may answer after this object is gone, so the callback holds a handle and not a bare
  // this.
  const engine::Handle<PlayTime> self(this);
  GrownUpGate::Ask(*GetWorld(), "lift the break", [self] {
    PlayTime* time = self.Get();
    if (!time) return;
    // Keep can replace settings_ with a fresh read of the file, which would wipe a breakLiftedDay
    // set before it.
    time->Keep();
    // Uses the day Count checks against; before the first step there is none yet, so the clock
    // gives it.
    time->settings_.breakLiftedDay =
        time->countingDay_.empty() ? time->Now().day : time->countingDay_;
    std::string why;
    if (!time->settings_.Save(UserDataManager::PlayerFolder(), why))
      time->GetLog().Warning("Play time: the lifted break is not kept: " + why);
    if (engine::SceneObject* screen = time->screen_.Get()) screen->SetActive(false);
    time->GetLog().Info("Play time: break lifted for today");
  });
}
