#include "runtime/AnswerFeed.h"

#include <algorithm>

int AnswerFeed::Listen(Listener listener) {
  const int id = nextId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void AnswerFeed::Forget(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void AnswerFeed::Post(const AnsweredWord& answer) const {
  // A copy: a listener may forget itself (or another) while being told.
  const std::vector<Entry> now = listeners_;
  for (const Entry& e : now)
    if (e.listener) e.listener(answer);
}
