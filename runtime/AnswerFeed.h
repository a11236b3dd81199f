// AnswerFeed: every answer the child gives in a game, as it is given — the
// word asked, right or wrong, and how long the child took — for whoever keeps
// a memory of them (the pace that fits the child, the word memory). Posted by
// the games; listeners are called at once, in the order they listened. Main
// thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct AnsweredWord {
  std::string book;     // the book's id
  int unit = 0;         // the unit on the book's map
  int unitType = 0;     // 1 single tap, 2 drag, 3 double tap, 4 review
  int stage = 0;        // 1 to 3; reviews have one
  std::string wordKey;  // the asked card's key
  bool right = false;   // a time-out in the review counts as wrong
  double seconds = 0;   // game time from the word said to the answer
};

class AnswerFeed {
 public:
  using Listener = std::function<void(const AnsweredWord&)>;

  // Returns the id to Forget the listener by.
  int Listen(Listener listener);
  void Forget(int id);
  void Post(const AnsweredWord& answer) const;

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};
