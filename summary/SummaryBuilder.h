// SummaryBuilder: fills one ChildSummary from what the game keeps of a child —
// the book's course (its nodes and words), the child's player record and the
// word memory — for the day `today`. One call, so the page and the report show
// the same.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/SpecialWord.h"
#include "progress/UserData.h"
#include "summary/ChildSummary.h"

class Course;
class WordMemory;

namespace engine {
class Log;
}

struct SummarySources {
  std::string profileId;
  std::string name;
  int robot = 0;
  std::string bookId;
  const Course* course = nullptr;
  // The book's spellings of card keys; none spells every word as its key.
  const std::vector<SpecialWord>* specialWords = nullptr;
  // None: nothing saved yet, or unreadable (then `recordProblem` says why).
  std::optional<UserData> record;
  std::string recordProblem;
  // Each word's state, the misses and the minutes played; none: not known
  // (then `memoryProblem` says why, when there is a reason to give).
  WordMemory* memory = nullptr;
  std::string memoryProblem;
  std::chrono::sys_days today{};
  // Where what failed is told in full, for whoever mends it; none: not told.
  engine::Log* log = nullptr;
};

class SummaryBuilder {
 public:
  static ChildSummary Build(const SummarySources& sources);
  // The child `profileId` in the book this game is playing: the course and
  // spellings the boot read, the current child's record as it is in memory
  // (newer than its file between saves), any other child's from its file,
  // and the running game's word memory.
  static ChildSummary ForPlayingBook(const std::string& profileId, std::chrono::sys_days today);
  // Today by the device's own clock and time zone: the day a child played is
  // the day on the grown-up's calendar.
  static std::chrono::sys_days LocalToday();

 private:
  static void AddCourse(const SummarySources& sources, ChildSummary& summary);
  static void AddRecord(const UserData& record, ChildSummary& summary);
  static void AddMemory(WordMemory& memory, engine::Log* log, ChildSummary& summary);
};
