// PaceTimes: how long a timed stage and a review's word last at the child's
// pace. The book's pace is the book's times; untimed never runs out; adaptive
// fits the child's recent answers (median answer time t, share of misses m):
//
//   rights needed  R = the stage's goal in points, each card's first right
//                      answer earning ZB_Card::kFirstCorrectPts and later ones
//                      kNextCorrectPts (always the first points where later
//                      answers do not earn less);
//   misses         W = R * m / (1 - m), m at most kMostMisses;
//   needed time    N = R * (kMargin * t + after a right answer)
//                    + W * (kMargin * t + after a miss),
//                      the "after" times being the game's own animations until
//                      the next word; the margin is on the child's time only,
//                      which varies, while the animations do not;
//   stage time       = the larger of the book's time and N, rounded up to 5 s.
//
// So the stage is long enough for this child to reach the goal at their pace
// with some margin, never shorter than the book's, and shorter again as their
// recent answers get quicker and surer. A review's word lasts the larger of the
// book's round, twice the median answer (which then leaves half the bar: the
// points bands stay the book's) and kMargin times the slowest tenth's answer.
// With fewer than kFewestAnswers answers to go by: the book's times.
#pragma once

#include <string>

#include "progress/AnswerHistory.h"
#include "runtime/Pace.h"

class PaceTimes {
 public:
  // Answers of the same game are used when there are this many; else every game's.
  static constexpr int kFewestAnswers = 8;
  // The most recent answers looked at.
  static constexpr int kLookedAt = 40;
  static constexpr double kMostMisses = 0.6;
  static constexpr double kMargin = 1.3;

  struct Stage {
    int unitType = 1;  // 1 single tap, 2 drag, 3 double tap
    int number = 2;    // 2 or 3
    int goal = 20;     // points
    int cards = 5;     // cards dealt in the unit
    bool laterAnswersEarnLess = true;
    float bookSeconds = 90;
  };
  struct Choice {
    float seconds = 0;  // 0: the stage or word never runs out
    std::string why;    // for the log: "Stage 2 time 142 s (adaptive: ...)"
  };
  struct Recent {
    int answers = 0;        // how many were looked at
    bool sameGame = false;  // all of them the same game's
    double medianSeconds = 0;
    double slowSeconds = 0;  // the slowest tenth begins here
    double missShare = 0;
  };

  // What the recent answers say, for that game type where there are enough of them.
  static Recent Summarise(const AnswerHistory& history, int unitType);
  static Choice StageTime(Pace pace, const Stage& stage, const AnswerHistory& history);
  // The review's round timer per word; its points bands stay as the book sets them.
  static Choice RoundTime(Pace pace, float bookSeconds, const AnswerHistory& history);
  // The seconds this child needs for the stage (N above).
  static double NeededSeconds(const Stage& stage, const Recent& recent);
};
