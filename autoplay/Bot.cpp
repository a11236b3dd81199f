#include "autoplay/Bot.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "autoplay/DoubleTapPlayer.h"
#include "autoplay/DragPlayer.h"
#include "autoplay/ReviewPlayer.h"
#include "autoplay/SingleTapPlayer.h"
#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/app/ScreenTransition.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "game/BaseGame.h"
#include "game/Bonus.h"
#include "game/Timer.h"
#include "grownups/ProfilePicker.h"
#include "minigames/ReviewGame.h"
#include "play/PlayDriver.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "scenes/IntroScript.h"
#include "scenes/LevelScene.h"

namespace {

// Game seconds an end popup takes to grow before its buttons are tapped, and
// a pause popup before its resume.
constexpr double kPopupSettle = 1.0;
constexpr double kPauseSettle = 0.6;
// Percent of a stage's time left below which a stored bonus is spent.
constexpr float kBonusBelowPercent = 25;

// The resident memory of this process in kilobytes; 0 where it cannot be read.
long ResidentKilobytes() {
  // The first two fields of statm are total and resident size, both in pages, so the count is
  // scaled by the page size: with 4096-byte pages, 1000 resident pages give 4000 kB.
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

Bot::Bot(PlayDriver& driver, BotOptions options)
    : driver_(driver), options_(options), random_(options.seed) {
  players_.push_back(std::make_unique<SingleTapPlayer>());
  players_.push_back(std::make_unique<DoubleTapPlayer>());
  players_.push_back(std::make_unique<DragPlayer>());
  players_.push_back(std::make_unique<ReviewPlayer>());
}

Bot::~Bot() = default;

// Game seconds since the clock's first frame: 90 frames at 30 per second give 3.0. Every wait and
// limit in the bot uses this, so a run faster or slower than real time keeps the same limits.
double Bot::Now() const {
  engine::Application& app = driver_.App();
  return static_cast<double>(app.GetClock().FrameCount()) / app.FrameRate();
}

// Looks before tapping: a missing, hidden or covered object returns false and leaves the caller's
// waitingFor_ text standing. Only a tap that was tried and failed replaces that text, with the
// driver's error.
bool Bot::TapIfReachable(const std::string& path) {
  const engine::SceneObject* object = driver_.Find(path);
  if (!object || !object->ActiveInHierarchy() || !driver_.TapReaches(*object)) return false;
  std::string error;
  if (!driver_.Tap(path, error)) {
    waitingFor_ = "a tap on " + path + " (" + error + ")";
    return false;
  }
  return true;
}

double BotSummary::MedianAnswerSeconds() const {
  if (answerSeconds.empty()) return 0;
  std::vector<double> sorted = answerSeconds;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t half = sorted.size() / 2;
  return sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
}

bool Bot::CourseDone() const {
  const UserData* record = driver_.Player();
  const GameManager* game = GameManager::Instance();
  if (!record || !record->completedUnits || !game) return false;
  const std::size_t nodes = game->GetCourse().NodeCount();
  if (nodes == 0) return false;
  const auto& done = *record->completedUnits;
  return done.size() >= nodes && std::all_of(done.begin(), done.begin() + static_cast<long>(nodes),
                                             [](std::int32_t d) { return d == 1; });
}

std::string Bot::SummaryText() const {
  const BotSummary& s = summary_;
  char text[512];
  std::snprintf(text, sizeof text,
                "autoplay: courses %d, nodes played %d, questions %d (right %d, wrong %d), "
                "furthest unit %d, %.1f game seconds, %.1f wall seconds, "
                "median answer time %.1f s, bonuses used %d",
                s.courses, s.nodesPlayed, s.questions, s.right, s.wrong, s.furthestUnit,
                s.gameSeconds, s.wallSeconds, s.MedianAnswerSeconds(), s.bonusesUsed);
  return text;
}

// Called from Run once the map is up with the course done. The furthest unit is read first because
// the record is deleted further down; after the last wanted course it returns early and leaves
// that record in place.
void Bot::FinishCourse() {
  ++summary_.courses;
  if (const UserData* record = driver_.Player()) summary_.furthestUnit = record->currentUnit;
  std::printf("autoplay: course %d done after %d questions; resident memory %ld kB\n",
              summary_.courses, summary_.questions, ResidentKilobytes());
  std::fflush(stdout);
  if (summary_.courses >= options_.courses) return;
  // The next course: a new child on the same device, from the boot scene.
  unitsPlayed_.clear();
  // The record has to go before the boot scene loads, so that the game starts up with no finished
  // course to find.
  UserDataManager::DeleteUserData();
  (void)driver_.App().GetScenes().LoadScene(0);
  driver_.ForgetLog();
}

Bot::Result Bot::Run() {
  const auto wallStart = std::chrono::steady_clock::now();
  const double start = Now();
  lastAction_ = lastMove_ = start;
  engine::Application& app = driver_.App();
  Result result = Result::Done;
  while (true) {
    // Broken content: the error screen says what; nothing is left to play.
    if (app.StoppedOnError()) {
      failure_ = "the game stopped on its error screen (its content is broken or missing)";
      result = Result::StoppedOnError;
      break;
    }
    if (app.QuitRequested()) {
      failure_ = "the game quit before the course was done";
      result = Result::GameQuit;
      break;
    }
    // Where the player is: a change is the course moving on.
    if (const UserData* record = driver_.Player()) {
      int done = 0;
      if (record->completedUnits)
        done = static_cast<int>(
            std::count(record->completedUnits->begin(), record->completedUnits->end(), 1));
      const std::string place = std::to_string(done) + "/" + std::to_string(record->currentUnit) +
                                "/" + std::to_string(record->currentStage);
      if (place != lastPlace_) {
        lastPlace_ = place;
        lastMove_ = Now();
      }
    }
    // A word that ran out (a slow child's, in a long round) moves the game on
    // as a tap would: a new word asked is no sign of being stuck.
    if (engine::SceneObject* controller = driver_.Find("Controller")) {
      const BaseGame* game = controller->GetComponent<BaseGame>();
      const void* word = game ? game->CurrentCard().get() : nullptr;
      if (word && word != lastWord_) {
        lastWord_ = word;
        lastAction_ = Now();
      }
    }
    const std::string scene = app.GetScenes().ActiveSceneName();
    if (scene == "LevelSelection" && !app.GetTransition().IsRunning() && CourseDone()) {
      FinishCourse();
      if (summary_.courses >= options_.courses) break;
      lastAction_ = lastMove_ = Now();
      continue;
    }
    waitingFor_.clear();
    if (Step()) {
      lastAction_ = Now();
    } else {
      driver_.Frames(1);
    }
    const double now = Now();
    const char* why = nullptr;
    double since = 0;
    if (now - lastAction_ > options_.stuckSeconds) {
      why = "no tap was taken";
      since = now - lastAction_;
    } else if (now - lastMove_ > options_.stallSeconds) {
      why = "the player has not moved on";
      since = now - lastMove_;
    }
    if (why) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.0f", since);
      failure_ = std::string("stuck in the scene \"") + app.GetScenes().ActiveSceneName() +
                 "\": " + why + " for " + seconds + " game seconds, waiting for " +
                 (waitingFor_.empty() ? std::string("the scene to settle") : waitingFor_);
      result = Result::Stuck;
      break;
    }
  }
  summary_.gameSeconds = Now() - start;
  summary_.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (const UserData* record = driver_.Player()) summary_.furthestUnit = record->currentUnit;
  if (result != Result::Done) app.GetLog().Error("Autoplay failed: " + failure_);
  return result;
}

// Does nothing while a scene loads or fades, since objects found then may be about to go. Scenes
// other than the intro and the map are recognised as games by a BaseGame component on the object
// "Controller".
bool Bot::Step() {
  engine::Application& app = driver_.App();
  if (app.GetScenes().IsLoading() || app.GetTransition().IsRunning()) {
    waitingFor_ = "the scene change to end";
    return false;
  }
  const std::string scene = app.GetScenes().ActiveSceneName();
  if (scene == "Intro") return StepIntro();
  if (scene == "LevelSelection") return StepMap();
  engine::SceneObject* controller = driver_.Find("Controller");
  if (BaseGame* game = controller ? controller->GetComponent<BaseGame>() : nullptr)
    return StepGame(*game);
  waitingFor_ = "a scene the bot plays (intro, map or game)";
  return false;
}

bool Bot::StepIntro() {
  engine::SceneObject* root = driver_.Find("Intro");
  const IntroScript* intro = root ? root->GetComponent<IntroScript>() : nullptr;
  const engine::Button* enter = intro ? intro->enterButton.Get() : nullptr;
  waitingFor_ = "the intro's enter button";
  // More than one child and none named: the bot plays as the first one.
  if (const ProfilePicker* picker = driver_.App().GetWorld().FindFirst<ProfilePicker>();
      picker && picker->IsShown()) {
    waitingFor_ = "who is playing";
    return TapIfReachable(std::string(ProfilePicker::kObjectName) + "/Screen/Child1");
  }
  if (!enter || intro->SceneDone()) return false;
  if (!TapIfReachable(enter->Owner().Path())) return false;
  // Only the first press counts; the intro then leaves on its own.
  driver_.Seconds(0.5);
  return true;
}

bool Bot::StepMap() {
  engine::SceneObject* root = driver_.Find("LevelScene");
  const LevelScene* map = root ? root->GetComponent<LevelScene>() : nullptr;
  const WindowManager* windows = WindowManager::Instance();
  waitingFor_ = "the map to take taps";
  if (!map || !windows || !windows->gameInteractionEnabled) return false;
  // The first open node not yet completed: a record can be ahead of nodes it
  // never finished, and the course is done only when every one is. When every
  // open node shows as done (a stage 3 that ran out of time is kept as done,
  // but only a win moves the player on) the furthest is played again.
  const UnitNode* next = nullptr;
  const UnitNode* furthest = nullptr;
  for (const auto& handle : map->AllNodesShown()) {
    const UnitNode* node = handle.Get();
    if (!node || !node->Owner().ActiveInHierarchy() ||
        node->CurrentState() == UnitNode::UnitStates::locked)
      continue;
    if (!furthest || node->UnitId() > furthest->UnitId()) furthest = node;
    if (node->CurrentState() != UnitNode::UnitStates::completed &&
        (!next || node->UnitId() < next->UnitId()))
      next = node;
  }
  if (!next) next = furthest;
  waitingFor_ = "an open node on the map";
  if (!next) return false;
  waitingFor_ =
      "node " + std::to_string(next->UnitId()) + " (" + next->Owner().Path() + ") to take a tap";
  if (SwipeMapTowards(*next)) return true;
  if (!TapIfReachable(next->Owner().Path())) return false;
  driver_.Seconds(0.2);
  return true;
}

// A node off the screen is brought in by a swipe across the map, as a child
// would; one swipe a step, the map's scrolling does the rest.
bool Bot::SwipeMapTowards(const UnitNode& node) {
  constexpr float kSwipe = 700;         // canvas units, in a few moves
  constexpr float kSwipeHeight = -330;  // below the nodes, over the map itself
  constexpr int kMoves = 8;
  const auto rect = driver_.ScreenRect(node.Owner());
  if (!rect) return false;
  const float centre = rect->x + rect->width / 2;
  const float left = driver_.CanvasToScreen({-960, 0}).x;
  const float right = driver_.CanvasToScreen({960, 0}).x;
  if (centre >= left + rect->width / 2 && centre <= right - rect->width / 2) return false;
  // The finger moves the map with it: right to bring in what lies to the left.
  const float direction = centre < left ? 1.0f : -1.0f;
  const float from = -direction * kSwipe / 2;
  driver_.PressAt({from, kSwipeHeight});
  for (int i = 1; i <= kMoves; ++i)
    driver_.MoveTo({from + direction * kSwipe * static_cast<float>(i) / kMoves, kSwipeHeight});
  driver_.ReleaseAt({from + direction * kSwipe, kSwipeHeight});
  driver_.Seconds(0.5);
  return true;
}

bool Bot::StepGame(BaseGame& game) {
  const WindowManager* windows = WindowManager::Instance();
  // A tutorial over the blocker: tapped away.
  if (const engine::Image* tutorial = game.tutorialRenderer.Get();
      tutorial && tutorial->Owner().ActiveInHierarchy() && !game.HasEnded()) {
    waitingFor_ = "the tutorial to take a tap";
    if (!windows || !windows->gamePopupInteractionEnabled) return false;
    if (!TapIfReachable(tutorial->Owner().Path())) return false;
    driver_.Seconds(0.2);
    return true;
  }
  if (game.HasEnded()) return StepEndPopup(game);
  GamePlayer* player = nullptr;
  for (const auto& p : players_)
    if (p->Plays(game)) {
      player = p.get();
      break;
    }
  if (!player) {
    waitingFor_ = "a player for the game of " + driver_.App().GetScenes().ActiveSceneName();
    return false;
  }
  waitingFor_ = std::string("a question of the ") + player->Name() + " game";
  if (!player->Ready(game)) {
    answerAt_ = openedAt_ = -1;
    return false;
  }
  if (UseBonusWhenTimeRunsLow(game)) return true;
  // The moment to answer: a look first, as a child looks and decides.
  if (answerAt_ < 0) {
    answerAt_ =
        Now() + options_.thinkMin + (options_.thinkMax - options_.thinkMin) * random_.Value();
    if (openedAt_ < 0) openedAt_ = Now();
  }
  if (Now() < answerAt_) return false;
  answerAt_ = -1;
  if (Chance(options_.pauseChance)) return PauseAndResume(game);

  if (GameManager* manager = GameManager::Instance();
      manager && std::find(unitsPlayed_.begin(), unitsPlayed_.end(), manager->selectedUnit) ==
                     unitsPlayed_.end()) {
    unitsPlayed_.push_back(manager->selectedUnit);
    ++summary_.nodesPlayed;
  }
  std::string error;
  // A review ended on purpose: a miss that is not one of the bot's answers.
  if (player->MissOnPurpose(game)) {
    if (!player->Answer(game, false, driver_, random_, error)) {
      waitingFor_ += " (" + error + ")";
      return false;
    }
    openedAt_ = -1;
    return true;
  }
  const bool right = random_.Value() < options_.accuracy;
  if (!player->Answer(game, right, driver_, random_, error)) {
    waitingFor_ += " (" + error + ")";
    return false;
  }
  ++summary_.questions;
  ++(right ? summary_.right : summary_.wrong);
  summary_.answerSeconds.push_back(Now() - openedAt_);
  openedAt_ = -1;
  return true;
}

// As the stage tutorial shows: a stored bonus (the lightning button) gives time
// back, and a child spends one when the bar runs low rather than lose the stage.
bool Bot::UseBonusWhenTimeRunsLow(BaseGame& game) {
  const Timer* timer = game.timerScript.Get();
  const Bonus* bonus = game.bonusScript.Get();
  if (!timer || !bonus || !timer->timerStarted || timer->tweening ||
      timer->liquidLevel >= kBonusBelowPercent)
    return false;
  const engine::SceneObject* button = bonus->purpleButton.Get();
  if (!button || !button->ActiveInHierarchy()) return false;
  if (!TapIfReachable(button->Path())) return false;
  ++summary_.bonusesUsed;
  return true;
}

// Opens the pause popup, lets it grow, taps resume and returns true only after the game reports
// that it runs again, so the next look does not meet a paused game.
bool Bot::PauseAndResume(BaseGame& game) {
  waitingFor_ = "the pause button to take a tap";
  if (!TapIfReachable("Canvas/PauseButton")) return false;
  std::string error;
  const PausePopup* popup = game.pausePopup.Get();
  if (!popup || !driver_.WaitForObject(popup->Owner().Path(), 3, error)) {
    waitingFor_ = "the pause popup to open" + (error.empty() ? "" : " (" + error + ")");
    return false;
  }
  driver_.Seconds(kPauseSettle);
  waitingFor_ = "the pause popup's resume button";
  if (!TapIfReachable(popup->Owner().Path() + "/ResumeButton")) return false;
  if (!driver_.WaitUntil([&game] { return !game.IsPaused(); }, "the resume", 3, error)) {
    waitingFor_ = error;
    return false;
  }
  return true;
}

bool Bot::StepEndPopup(BaseGame& game) {
  const engine::SceneObject* popup = nullptr;
  for (const engine::SceneObject* candidate :
       {game.gameEndPopup.Get() ? &game.gameEndPopup.Get()->Owner() : nullptr,
        game.stageClearPopup.Get() ? &game.stageClearPopup.Get()->Owner() : nullptr}) {
    if (candidate && candidate->ActiveInHierarchy()) popup = candidate;
  }
  if (const auto* review = dynamic_cast<const ReviewGame*>(&game))
    if (const ReviewEndPopup* end = review->reviewEndPopup.Get();
        end && end->Owner().ActiveInHierarchy())
      popup = &end->Owner();
  waitingFor_ = "the end popup";
  if (!popup) return false;
  driver_.Seconds(kPopupSettle);
  const std::string buttons = popup->Path() + "/Buttons/";
  const auto shown = [&](const char* name) {
    const engine::SceneObject* o = driver_.Find(buttons + name);
    return o && o->ActiveInHierarchy();
  };
  std::vector<const char*> order;
  // The course's last node goes to the map, where the run ends.
  if (!CourseDone()) {
    if (Chance(options_.mapChance)) order.push_back("Map");
    if (Chance(options_.replayChance)) order.push_back("Replay");
    order.push_back("Next");
    order.push_back(Chance(0.5) ? "Replay" : "Map");
  }
  order.push_back("Map");
  order.push_back("Next");
  waitingFor_ = "a button of the end popup " + popup->Path();
  for (const char* name : order) {
    if (!shown(name)) continue;
    if (TapIfReachable(buttons + name)) {
      driver_.Seconds(0.2);
      return true;
    }
  }
  return false;
}
