// Bot: plays a book's course as a child would, from what the game shows and
// through the play driver's taps: the intro's enter button, the first node
// of the map not yet completed, each game's questions after a look of a
// chosen length (right with the chosen accuracy, else wrong), the tutorials tapped away, the end
// popups' buttons (mostly next; now and then, by the seed, the map or a replay) and now and then
// the pause popup and its resume, until the course's last node is done. A run that stops moving on
// is ended with what it waited for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/GamePlayer.h"
#include "engine/base/Random.h"

class BaseGame;
class UnitNode;
class PlayDriver;

struct BotOptions {
  double accuracy = 0.8;  // the chance of a right answer, 0 to 1
  std::uint64_t seed = 1;
  int courses = 1;  // whole courses, each from a fresh player record
  // Game seconds the bot looks before each answer, drawn from the seed in this range.
  double thinkMin = 0.3;
  double thinkMax = 0.6;
  // No tap taken for this many game seconds: stuck.
  double stuckSeconds = 30;
  // The player's place (units done, unit, stage) unchanged this long: stuck too.
  double stallSeconds = 600;
  // Chances, at each question, of a pause and resume; at an end popup, of
  // the map and of a replay instead of next.
  double pauseChance = 0.03;
  double mapChance = 0.06;
  double replayChance = 0.06;
};

struct BotSummary {
  int courses = 0;  // courses played to their end
  int nodesPlayed = 0;
  int questions = 0;
  int right = 0;
  int wrong = 0;
  int furthestUnit = 0;  // the record's current unit at the end
  int bonusesUsed = 0;   // lightning buttons tapped to get time back
  double gameSeconds = 0;
  double wallSeconds = 0;
  // Game seconds from a question being open to the bot's answer, one per answer.
  std::vector<double> answerSeconds;
  // The median of answerSeconds; 0 before any answer.
  double MedianAnswerSeconds() const;
};

class Bot {
 public:
  enum class Result { Done, Stuck, GameQuit, StoppedOnError };

  Bot(PlayDriver& driver, BotOptions options);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  Result Run();
  const BotSummary& Summary() const { return summary_; }
  // Why the run stopped, when it did not end well: the scene and what was waited for.
  const std::string& Failure() const { return failure_; }
  // The summary as printed at the end of a run.
  std::string SummaryText() const;

 private:
  // One look at the game and at most one action; false when nothing could be done.
  bool Step();
  bool StepIntro();
  bool StepMap();
  bool SwipeMapTowards(const UnitNode& node);
  bool StepGame(BaseGame& game);
  bool StepEndPopup(BaseGame& game);
  bool PauseAndResume(BaseGame& game);
  bool UseBonusWhenTimeRunsLow(BaseGame& game);
  bool TapIfReachable(const std::string& path);
  bool CourseDone() const;
  // Ends a course: the summary line, and a fresh record for the next one.
  void FinishCourse();
  double Now() const;
  bool Chance(double p) { return random_.Value() < p; }

  PlayDriver& driver_;
  BotOptions options_;
  engine::Random random_;
  std::vector<std::unique_ptr<GamePlayer>> players_;
  BotSummary summary_;
  std::string failure_;
  std::string waitingFor_;
  double lastAction_ = 0;
  double lastMove_ = 0;
  std::string lastPlace_;
  // The word the game asked last: a new one is the game moving on, tapped or not.
  const void* lastWord_ = nullptr;
  std::vector<int> unitsPlayed_;
  const BaseGame* lastGame_ = nullptr;  // the controller of the last question answered
  double answerAt_ = -1;                // when the open question gets its answer
  double openedAt_ = -1;                // when the bot first saw it open
};
