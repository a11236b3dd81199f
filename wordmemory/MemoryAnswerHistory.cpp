#include "wordmemory/MemoryAnswerHistory.h"

#include <algorithm>

#include "progress/RecentAnswers.h"
#include "wordmemory/WordMemory.h"

bool MemoryAnswerHistory::Load(WordMemory& memory, const std::string& profile, int limit) {
  const std::vector<RecentAnswer> newestFirst = memory.RecentAnswers(profile, {}, limit);
  if (memory.LastFailure()) return false;
  answers_.clear();
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    if (it->unitType < 1 || it->unitType > 4) continue;
    // A child who went away is not their pace: as the file keeps them.
    answers_.push_back(
        {it->unitType, it->right, std::clamp(it->seconds, 0.0, RecentAnswers::kLongestSeconds)});
  }
  return true;
}
