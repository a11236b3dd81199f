// MemoryAnswerHistory: the pace's view of a child's past answers (the
// AnswerHistory the stage times and review rounds are chosen from), read from
// the word memory: the child's last answers in any book, oldest first, held
// to the same range as the file beside the save file holds them.
#pragma once

#include <string>
#include <vector>

#include "progress/AnswerHistory.h"

class WordMemory;

class MemoryAnswerHistory : public AnswerHistory {
 public:
  // The last `limit` answers of `profile`; false when the memory could not be read.
  bool Load(WordMemory& memory, const std::string& profile, int limit);
  std::vector<PastAnswer> Recent() const override { return answers_; }

 private:
  std::vector<PastAnswer> answers_;
};
