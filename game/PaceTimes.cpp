/*
 * Turns a child's recent answers into the seconds a timed stage or a review word lasts, with a log
 * text explaining each choice. StageTime and RoundTime both have Summarise boil the history down
 * to a median, a slow answer and a share of misses. StageTime passes that on to NeededSeconds,
 * which counts the answers the goal takes, while RoundTime works from the two answer times
 * directly. Too few answers give the book's time unchanged, and a fitted time can only lengthen
 * it.
 */
#include "game/PaceTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/ZB_Card.h"

namespace {

struct After {
  double right;  // seconds from a right answer to the next word
  double miss;
};

// The games' own animations between an answer and the next word, measured
// from whole stages played by the bot: a robot's cheer or grimace and whistle,
// the cards turning back, the scale weighing. (A drag's answer time already
// runs on while a missed card flies back: the word is not asked again.)
After AfterAnswer(int unitType) {
  switch (unitType) {
    case 2: return {1.2, 1.5};
    case 3: return {2.0, 3.6};
    default: return {1.2, 2.8};
  }
}

// Takes the values by copy, so that sorting leaves the caller's order alone, and interpolates
// between neighbours. Ten values at 0.9 give position 8.1, so the result lies a tenth of the way
// from the ninth smallest to the largest.
double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto low = static_cast<std::size_t>(std::floor(at));
  const auto high = std::min(values.size() - 1, low + 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

std::string WholeSeconds(double s) { return std::to_string(static_cast<long>(std::lround(s))); }

std::string Describe(const PaceTimes::Recent& r) {
  return "median answer " + Seconds(r.medianSeconds) + " s, misses " +
         std::to_string(static_cast<int>(std::lround(r.missShare * 100))) + " % of " +
         std::to_string(r.answers) + (r.sameGame ? " answers in this game" : " answers");
}

}  // namespace

PaceTimes::Recent PaceTimes::Summarise(const AnswerHistory& history, int unitType) {
  const std::vector<PastAnswer> all = history.Recent();
  std::vector<PastAnswer> same;
  for (const PastAnswer& a : all)
    if (a.unitType == unitType) same.push_back(a);
  Recent recent;
  // With eight answers of this game the others are ignored; with seven, the pool is every game's
  // answers, these seven included.
  recent.sameGame = static_cast<int>(same.size()) >= kFewestAnswers;
  const std::vector<PastAnswer>& pool = recent.sameGame ? same : all;
  // Counts back from the end, which relies on the history listing its oldest answer first: of 55
  // answers, the 40 from index 15 on are used.
  const std::size_t from = pool.size() > static_cast<std::size_t>(kLookedAt)
                               ? pool.size() - static_cast<std::size_t>(kLookedAt)
                               : 0;
  std::vector<double> seconds;
  int misses = 0;
  for (std::size_t i = from; i < pool.size(); ++i) {
    seconds.push_back(pool[i].seconds);
    if (!pool[i].right) ++misses;
  }
  recent.answers = static_cast<int>(seconds.size());
  // Leaves the zeros in place, as the share of misses below would divide by zero.
  if (recent.answers == 0) return recent;
  recent.medianSeconds = Quantile(seconds, 0.5);
  recent.slowSeconds = Quantile(seconds, 0.9);
  recent.missShare = static_cast<double>(misses) / recent.answers;
  return recent;
}

double PaceTimes::NeededSeconds(const Stage& stage, const Recent& recent) {
  const int first = ZB_Card::kFirstCorrectPts;
  const int later = stage.laterAnswersEarnLess ? ZB_Card::kNextCorrectPts : first;
  const int goal = std::max(0, stage.goal);
  // Each card earns the first points once, as long as cards and points last.
  const int firsts = std::min(std::max(0, stage.cards), (goal + first - 1) / first);
  // Points still to earn once the cards' first answers are used up. Were the two awards 2 and 1, a
  // goal of 20 with 5 cards would give 5 firsts, a rest of 10 and so 15 right answers.
  const int rest = std::max(0, goal - firsts * first);
  const double rights = firsts + std::ceil(static_cast<double>(rest) / later);
  // The cap also keeps 1 - m above zero when every recent answer was a miss; at 0.6 the stage
  // allows 1.5 misses per right answer.
  const double m = std::clamp(recent.missShare, 0.0, kMostMisses);
  const double misses = rights * m / (1 - m);
  const After after = AfterAnswer(stage.unitType);
  // The margin is on the child's own time: answers vary, the animations do not.
  const double answer = kMargin * recent.medianSeconds;
  // With 15 rights, a miss share of 0.25 and a median of 4 s, a drag stage has 5 misses and 5.2 s
  // per answer: 15 * 6.4 + 5 * 6.7 = 129.5 s.
  return rights * (answer + after.right) + misses * (answer + after.miss);
}

PaceTimes::Choice PaceTimes::StageTime(Pace pace, const Stage& stage,
                                       const AnswerHistory& history) {
  const std::string name = "Stage " + std::to_string(stage.number);
  const std::string book = "book " + WholeSeconds(stage.bookSeconds) + " s";
  switch (pace) {
    case Pace::Book: return {stage.bookSeconds, name + " time " + book + " (book)"};
    case Pace::Untimed:
      return {0, name + " untimed: it ends at its goal of " + std::to_string(stage.goal) +
                     " points (" + book + ")"};
    case Pace::Adaptive: break;
  }
  const Recent recent = Summarise(history, stage.unitType);
  if (recent.answers < kFewestAnswers)
    return {stage.bookSeconds, name + " time " + WholeSeconds(stage.bookSeconds) +
                                   " s (adaptive: too few answers yet, " +
                                   std::to_string(recent.answers) + "; " + book + ")"};
  // Goes up to the next multiple of 5, so 129.5 becomes 130. A goal of 0 needs 0 s, and the book's
  // time wins below.
  const double wanted = std::ceil(NeededSeconds(stage, recent) / 5) * 5;
  const double seconds = std::max<double>(stage.bookSeconds, wanted);
  return {static_cast<float>(seconds), name + " time " + WholeSeconds(seconds) +
                                           " s (adaptive: " + Describe(recent) + "; " + book + ")"};
}

PaceTimes::Choice PaceTimes::RoundTime(Pace pace, float bookSeconds, const AnswerHistory& history) {
  const std::string book = "book " + Seconds(bookSeconds) + " s";
  if (pace == Pace::Book) return {bookSeconds, "Review round " + book + " (book)"};
  // Review answers are looked up as unit type 4. Untimed comes this way too and gets the same
  // length as adaptive; only its log text differs.
  const Recent recent = Summarise(history, 4);
  const std::string untimed = pace == Pace::Untimed ? ", untimed: a word never runs out" : "";
  if (recent.answers < kFewestAnswers)
    return {bookSeconds, "Review round " + Seconds(bookSeconds) + " s (" + PaceName(pace) +
                             ": too few answers yet, " + std::to_string(recent.answers) + "; " +
                             book + untimed + ")"};
  // A median of 4 s and a slow answer of 7 s give the larger of 8 and 9.1, which goes up to the
  // next half second, 9.5.
  const double wanted =
      std::ceil(std::max(2 * recent.medianSeconds, kMargin * recent.slowSeconds) * 2) / 2;
  const double seconds = std::max<double>(bookSeconds, wanted);
  return {static_cast<float>(seconds), "Review round " + Seconds(seconds) + " s (" +
                                           PaceName(pace) + ": " + Describe(recent) + "; " + book +
                                           untimed + ")"};
}
