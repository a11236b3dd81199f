// Moment: when something happened, as the word memory keeps it — the time in
// seconds since 1970 (UTC) and the child's calendar day where the tablet is
// ("2027-01-01"), fixed when it happened so a trip across time zones never
// moves an answer to another day.
#pragma once

#include <cstdint>
#include <string>

struct Moment {
  std::int64_t unixSeconds = 0;
  std::string day;  // local "YYYY-MM-DD"

  static Moment Now();
  // The moment `unixSeconds` on this machine's local calendar.
  static Moment At(std::int64_t unixSeconds);
  // `day` moved by `days` (negative: earlier); empty when `day` is not a date.
  static std::string ShiftDay(const std::string& day, int days);
};
