// WordMemoryKeeper: the running game's hand on the word memory. Opens the
// installation's file (WordMemory::kFileName in the data folder) on first
// use, records every answer of GameRuntime::Answered() for the playing child
// (GameRuntime::State().profileId), keeps the time played as sessions, and
// gives the games' decks their hints. When the file cannot be used the
// grown-up is told once, the game plays on without it and no save file is
// ever touched. A damaged file is set aside; the next start makes a new one.
#pragma once

#include <cstdint>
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

  // Shared only so the component can be copied; one keeper owns it in practice.
  std::shared_ptr<WordMemory> memory_;
  bool opened_ = false;  // Open ran (whatever came of it)
  int listenId_ = 0;
  std::int64_t session_ = 0;
  std::string sessionProfile_;
  std::string sessionBook_;
  std::string sessionDay_;
  double sessionSeconds_ = 0;
  double writtenSeconds_ = 0;
  double lastRealTime_ = -1;
  double nextSessionTry_ = 0;  // real time
  MemoryAnswerHistory history_;
};
