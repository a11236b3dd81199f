// WordStateRule: how a child's answers to a word make its state. Each word
// has a box from 0 to 3, as on a shelf of learning cards:
//   - a right answer moves it one box up, but never more than one box above
//     the box it had when the day began (a calendar day where the tablet is);
//   - a miss moves it one box down (never below 0);
//   - never answered: not yet seen; box 3: known; anything else: learning.
// So a word is known after right answers on three different days, a slip
// put right the same day costs nothing, and a known word that is missed is
// learning again until it is answered right once more.
#pragma once

#include <cstdint>
#include <string>

#include "wordmemory/WordMemoryFacts.h"

class WordStateRule {
 public:
  static constexpr int kKnownBox = 3;

  // One more answer, in the order they were given.
  static void Apply(WordProgress& progress, bool right, const std::string& day,
                    std::int64_t session, std::int64_t answeredAt);
  static WordState StateOf(const WordProgress& progress);
  // What a deck in session `currentSession` makes of the word.
  static DeckHint HintFor(const WordProgress& progress, std::int64_t currentSession);
  // "not yet seen", "learning", "known".
  static const char* Name(WordState state);
};
