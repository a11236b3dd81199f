// WordMemoryFacts: the plain data the word memory answers with, for the
// grown-ups' corner, the report and the pace: a word's state and counts, the
// words most often missed, minutes played per day, recent answers. No engine
// types; every string is UTF-8, every day a local "YYYY-MM-DD".
#pragma once

#include <cstdint>
#include <string>

// Where a child stands with a word (the rule is WordStateRule's).
enum class WordState { NotYetSeen, Learning, Known };

// What the memory asks of a game's deck for a word.
enum class DeckHint {
  AsTheBook,     // nothing to add: the game's own weights alone
  MissedBefore,  // missed in an earlier session and not put right since: dealt first
  Known,         // known: dealt less often
};

// A word's record for one child and book, folded from its answers.
struct WordProgress {
  int box = 0;  // 0 to WordStateRule::kKnownBox
  int rights = 0;
  int misses = 0;
  std::string lastDay;  // the day of the last answer
  int dayStartBox = 0;  // the box that day started with
  // The session of a miss not answered right since; 0 when there is none.
  std::int64_t unsettledMissSession = 0;
  std::int64_t firstAnsweredAt = 0;  // unix seconds
  std::int64_t lastAnsweredAt = 0;
};

struct WordStatus {
  std::string word;  // the card key
  WordState state = WordState::NotYetSeen;
  int box = 0;
  int rights = 0;
  int misses = 0;
  std::int64_t lastAnsweredAt = 0;  // unix seconds; 0 when never answered
};

struct MissedWord {
  std::string word;
  int misses = 0;
  int rights = 0;
};

struct DayMinutes {
  std::string day;
  double minutes = 0;
};

struct RecentAnswer {
  std::string word;
  int unit = 0;
  int unitType = 0;  // 1 single tap, 2 drag, 3 double tap, 4 review
  int stage = 0;
  bool right = false;
  double seconds = 0;           // from the word said to the answer
  std::int64_t answeredAt = 0;  // unix seconds
};

// The child's recent answers in numbers, for a pace that fits the child.
struct AnswerPace {
  int answers = 0;
  int misses = 0;
  double missRate = 0;            // misses / answers; 0 with no answers
  double medianSeconds = 0;       // of every answer
  double medianRightSeconds = 0;  // of the right answers only; 0 with none
};
