/*
 * Derives counts, sums, a chart scale and display texts from the lists of a summary that is
 * already filled. Nothing is cached, so a call after a change to the lists gives the new figures.
 */
#include "summary/ChildSummary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "wordmemory/WordStateRule.h"

std::size_t ChildSummary::NodesDone() const {
  return static_cast<std::size_t>(
      std::count_if(nodes.begin(), nodes.end(), [](const Node& node) { return node.done; }));
}

std::size_t ChildSummary::WordsIn(WordState state) const {
  return static_cast<std::size_t>(std::count_if(
      words.begin(), words.end(), [state](const Word& word) { return word.state == state; }));
}

double ChildSummary::MinutesInDays() const {
  double total = 0;
  for (const Day& day : days) total += day.minutes;
  return total;
}

int ChildSummary::MinutesScaleTop() const {
  double most = 0;
  for (const Day& day : days)
    if (std::isfinite(day.minutes)) most = std::max(most, day.minutes);
  // A longest day of 47 minutes gives 60, and one of 61 gives ceil(61 / 60) * 60 = 120. With no
  // minutes at all the answer is 10, so the scale never has zero height.
  for (const int top : {10, 15, 20, 30, 45, 60})
    if (most <= top) return top;
  return static_cast<int>(std::ceil(most / 60) * 60);
}

std::string_view ChildSummary::StateName(WordState state) { return WordStateRule::Name(state); }

std::string ChildSummary::DateText(std::chrono::sys_days date) {
  const std::chrono::year_month_day ymd{date};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

std::string_view ChildSummary::WeekdayText(std::chrono::sys_days date) {
  static constexpr std::array<std::string_view, 7> kNames = {"Sun", "Mon", "Tue", "Wed",
                                                             "Thu", "Fri", "Sat"};
  // c_encoding counts from 0 for Sunday, so the names must stay in this order.
  return kNames[std::chrono::weekday{date}.c_encoding()];
}
