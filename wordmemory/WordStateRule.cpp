/*
 * Folds answers one by one into a WordProgress and reads state and hint back from it. Nothing is
 * kept here between calls, so the caller must hand Apply the same progress for each answer to a
 * word.
 */
#include "wordmemory/WordStateRule.h"

#include <algorithm>

void WordStateRule::Apply(WordProgress& progress, bool right, const std::string& day,
                          std::int64_t session, std::int64_t answeredAt) {
  if (progress.rights + progress.misses == 0) progress.firstAnsweredAt = answeredAt;
  progress.lastAnsweredAt = answeredAt;
  // Must run before the box moves, as dayStartBox is the box before the day's first answer.
  if (progress.lastDay != day) {
    progress.lastDay = day;
    progress.dayStartBox = progress.box;
  }
  if (right) {
    ++progress.rights;
    progress.unsettledMissSession = 0;
    // From a day's start at box 1, right answers give 2 and then 2 again; a miss gives 1, and the
    // next right answer 2.
    progress.box = std::min({progress.box + 1, progress.dayStartBox + 1, kKnownBox});
  } else {
    ++progress.misses;
    progress.unsettledMissSession = session;
    progress.box = std::max(0, progress.box - 1);
  }
}

WordState WordStateRule::StateOf(const WordProgress& progress) {
  if (progress.rights + progress.misses == 0) return WordState::NotYetSeen;
  return progress.box >= kKnownBox ? WordState::Known : WordState::Learning;
}

DeckHint WordStateRule::HintFor(const WordProgress& progress, std::int64_t currentSession) {
  if (progress.unsettledMissSession != 0 && progress.unsettledMissSession != currentSession)
    return DeckHint::MissedBefore;
  if (StateOf(progress) == WordState::Known) return DeckHint::Known;
  return DeckHint::AsTheBook;
}

const char* WordStateRule::Name(WordState state) {
  switch (state) {
    case WordState::NotYetSeen: return "not yet seen";
    case WordState::Learning: return "learning";
    case WordState::Known: return "known";
  }
  return "not yet seen";
}
