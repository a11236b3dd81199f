// WordMemoryKeeper: the running game's hand on the word memory. Opens the
// installation's file (WordMemory::kFileName in the data folder) on first
// use, records every answer of GameRuntime::Answered() for the playing child
// (GameRuntime::State().profileId), keeps the time played as sessions, and
// gives the games' decks their hints. When the file cannot be used the
// grown-up is told once, the game plays on without it and no save file is
// ever touched. A damaged file is set aside; the next start makes a new one.
//
// The time played counts as PlayTime's does: a game left alone counts for
// kAwayAfter after the last touch, then not until the next one. A session is
// of one child on one local day: each step counts to the day it began on, and
// the first step on a new day (or of another child) starts a new session. The
// seconds come from the frame steps, never from the wall clock, so a clock set
// back or on counts no negative or extra time; it only moves it to another day.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/AnswerFeed.h"
#include "runtime/Singleton.h"
#include "wordmemory/MemoryAnswerHistory.h"
#include "wordmemory/WordMemory.h"

class WordMemoryKeeper : public Singleton<WordMemoryKeeper> {
  ENGINE_COMPONENT(WordMemoryKeeper)

 public:
  // Seconds of play between two writes of a session's time: a crash or a
  // flat battery loses at most this much of it.
  static constexpr double kSessionWriteEvery = 30;
  // A longer pause between two frames (the tablet asleep, the window hidden
  // with nothing to draw) is not counted as play.
  static constexpr double kLongestCountedGap = 60;
  // Seconds without a touch that still count as play.
  static constexpr double kAwayAfter = 5 * 60;
  // The notice reasons posted to GameRuntime::Notices().
  static constexpr const char* kNoticeUnavailable = "wordmemory-unavailable";
  static constexpr const char* kNoticeSetAside = "wordmemory-set-aside";
  static constexpr const char* kNoticeNotKept = "wordmemory-not-kept";

  // The file of this installation; empty when there is no data folder.
  static std::string FilePath();

  // The open memory, opened at the first call; none when it cannot be used this run.
  WordMemory* Memory();
  // The playing child's current session; 0 before the first or when none could be kept.
  std::int64_t Session() const { return session_; }
  // Seconds played in the current session so far.
  double SessionSeconds() const { return sessionSeconds_; }
  // What a deck of `book` makes of `words` for the playing child; AsTheBook
  // for every word the memory knows nothing of (and without a memory).
  std::vector<DeckHint> DeckHints(const std::string& book, const std::vector<std::string>& words);
  // Writes the current session's time now (the keeper also does every kSessionWriteEvery).
  void WriteSessionTime();
  // Where the local day and time come from; tests set their own (none:
  // Moment::Now). The next step on another day starts that day's session.
  void SetClock(std::function<Moment()> clock);
  // One step of `seconds` of the game open; `touched`: the child touched it in
  // the step. Update calls it with each frame; tests with steps of their own.
  void Count(double seconds, bool touched);
  // The playing child's last answers for the pace, oldest first: from the
  // memory; from the file beside the save file when there is no memory this
  // run or the file holds more (kept before the memory was).
  const AnswerHistory& PlayersAnswers();
  // Everything kept of child `profile` in `book` (every book when empty): a
  // child removed, a book started again. False (logged) when it could not be.
  bool Forget(const std::string& profile, const std::string& book = {});

 protected:
  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Open();
  void OnAnswer(const AnsweredWord& answer);
  // A session of the playing child on `book` today; false when none could be kept.
  bool EnsureSession(const std::string& book);
  void CloseSession();
  // After a failed call of the memory: tells the grown-up, and lets a damaged file go.
  void Failed(const char* doing);
  static std::string CurrentBook();
  Moment Now() const;

  // Shared only so the component can be copied; one keeper owns it in practice.
  std::shared_ptr<WordMemory> memory_;
  bool opened_ = false;  // Open ran (whatever came of it)
  int listenId_ = 0;
  std::int64_t session_ = 0;
  std::string sessionProfile_;
  std::string sessionBook_;
  std::string sessionDay_;
  std::int64_t sessionStartedAt_ = 0;
  double sessionSeconds_ = 0;
  double writtenSeconds_ = 0;
  double untouched_ = 0;  // seconds since the last touch
  double lastRealTime_ = -1;
  double untilSessionTry_ = 0;  // seconds of steps before a session is tried again
  std::function<Moment()> clock_;
  MemoryAnswerHistory history_;
};
