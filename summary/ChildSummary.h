// ChildSummary: what a grown-up is shown of one child's work in one book — the
// map's nodes done, the reviews' best scores, each word's state, the words
// most often missed and the minutes played on each of the last fourteen days.
// Plain data filled by SummaryBuilder; the progress page and the report draw it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wordmemory/WordMemoryFacts.h"

struct ChildSummary {
  using WordState = ::WordState;  // the word memory's, by its rule (WordStateRule)

  // One node of the book's map, in map order.
  struct Node {
    std::string caption;  // the map's label: "1", "R1", "F"
    std::string name;     // "Unit 1", "Review 1"
    bool review = false;
    bool done = false;
  };
  struct ReviewScore {
    int number = 0;  // the trophy slot: 1 to 3, 4 the final review
    std::string name;
    std::int32_t best = 0;
  };
  // One word of the book, each card key once, in the order the course meets it.
  struct Word {
    std::string key;       // names the picture
    std::string spelling;  // as the child sees it written
    WordState state = WordState::NotYetSeen;
    int misses = 0;
  };
  struct Missed {
    std::string key;
    std::string spelling;
    int misses = 0;
  };
  struct Day {
    std::chrono::sys_days date;
    double minutes = 0;
  };

  static constexpr std::size_t kMostMissedCount = 10;
  static constexpr std::size_t kDayCount = 14;

  std::string profileId;
  std::string name;
  int robot = 0;  // the child's robot picture (ProfileList::kRobotColours)
  std::string bookId;
  std::vector<Node> nodes;
  std::vector<ReviewScore> reviews;  // the book's own reviews, by trophy slot
  std::vector<Word> words;
  std::vector<Missed> mostMissed;  // most misses first, at most kMostMissedCount
  std::vector<Day> days;           // oldest first, ending today, kDayCount of them
  // What could not be read, in plain words for the grown-up; empty when all was.
  std::vector<std::string> notes;

  std::size_t NodesDone() const;
  std::size_t WordsIn(WordState state) const;
  double MinutesInDays() const;
  // The top of a scale for the days' minutes, the same on the page and in the
  // report: a round number at or above the longest day (10, 15, 20, 30, 45, 60,
  // then whole hours).
  int MinutesScaleTop() const;
  // "not yet seen", "learning", "known"
  static std::string_view StateName(WordState state);
  // "2027-01-01"
  static std::string DateText(std::chrono::sys_days date);
  // "Mon", "Tue", ...
  static std::string_view WeekdayText(std::chrono::sys_days date);
};
