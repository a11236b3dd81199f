/*
 * Keeps notices in posting order and compares only the reason, so a repeated reason keeps its
 * first text.
 */
#include "runtime/GameNotices.h"

#include <algorithm>

bool GameNotices::Post(const std::string& reason, const std::string& text) {
  const bool seen = std::any_of(posted_.begin(), posted_.end(),
                                [&](const Notice& notice) { return notice.reason == reason; });
  if (seen) return false;
  posted_.push_back({reason, text});
  return true;
}
