// GameNotices: plain-words notices for the child's grown-up (progress that
// cannot be kept, and why), posted by the lower modules and shown by core's
// GrownUpNotice. Each reason is posted once per run; a second post of the
// same reason is dropped. Main thread only.
#pragma once

#include <string>
#include <vector>

class GameNotices {
 public:
  struct Notice {
    std::string reason;  // a short key: one notice per reason and run
    std::string text;    // what the grown-up reads
  };

  // False when a notice of this reason was posted before (nothing changes).
  bool Post(const std::string& reason, const std::string& text);
  // Every notice posted so far, oldest first.
  const std::vector<Notice>& All() const { return posted_; }

 private:
  std::vector<Notice> posted_;
};
