/*
 * Maps each pace to its name and back, with PaceFromName matching against PaceName's own output so
 * that the spellings are kept in one place.
 */
#include "runtime/Pace.h"

#include <string>

#include "engine/base/Text.h"

const char* PaceName(Pace pace) {
  switch (pace) {
    case Pace::Book: return "book";
    case Pace::Adaptive: return "adaptive";
    case Pace::Untimed: return "untimed";
  }
  return "?";
}

std::optional<Pace> PaceFromName(std::string_view name) {
  // A grown-up may well write "Untimed".
  const std::string lower = engine::ToLowerAscii(name);
  // A pace missing from this list is never found by name.
  for (Pace pace : {Pace::Book, Pace::Adaptive, Pace::Untimed})
    if (lower == PaceName(pace)) return pace;
  return std::nullopt;
}

bool PaceRunsOut(Pace pace) { return pace != Pace::Untimed; }
