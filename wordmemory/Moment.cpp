/*
 * Pairs a time in Unix seconds with its calendar day in local time, written like 2024-01-05. Now
 * reads the clock and leaves the rest to At, while ShiftDay works on the day text alone.
 */
#include "wordmemory/Moment.h"

#include <chrono>
#include <cstdio>
#include <ctime>

Moment Moment::Now() {
  const auto now = std::chrono::system_clock::now();
  return At(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

Moment Moment::At(std::int64_t unixSeconds) {
  Moment moment;
  moment.unixSeconds = unixSeconds;
  const auto time = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  char text[48];
  // tm counts years from 1900 and months from 0: 124 and 0 are 2024-01.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  moment.day = text;
  return moment;
}

std::string Moment::ShiftDay(const std::string& day, int days) {
  int year = 0;
  unsigned month = 0;
  unsigned dayOfMonth = 0;
  char tail = 0;
  // The last %c matches only if something follows the day, so "2024-01-05x" gives 4 and is
  // refused.
  if (std::sscanf(day.c_str(), "%4d-%2u-%2u%c", &year, &month, &dayOfMonth, &tail) != 3) return {};
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(dayOfMonth)};
  // Refuses days that do not exist, such as 2023-02-29.
  if (!date.ok()) return {};
  // Counting in whole days handles month ends and leap years: 2024-02-28 plus 2 is 2024-03-01. A
  // negative count goes back.
  const std::chrono::year_month_day shifted{std::chrono::sys_days(date) + std::chrono::days(days)};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(shifted.year()),
                static_cast<unsigned>(shifted.month()), static_cast<unsigned>(shifted.day()));
  return text;
}
