// AnswerHistory: what the pace reads of a child's past answers — the most
// recent ones, oldest first. The pace asks only this; the games hand it the
// word memory's (WordMemoryKeeper::PlayersAnswers), or the small file beside
// the save file (UserDataManager::PlayersAnswers) when that knows more.
#pragma once

#include <vector>

struct PastAnswer {
  int unitType = 0;  // 1 single tap, 2 drag, 3 double tap, 4 review
  bool right = false;
  double seconds = 0;  // from the word said to the answer
};

class AnswerHistory {
 public:
  virtual ~AnswerHistory() = default;
  virtual std::vector<PastAnswer> Recent() const = 0;
};
