// RecentAnswers: the child's last answers, kept across sessions in
// recent_answers.txt beside their save file: a comment line, then one answer a
// line, "game-type right seconds" (e.g. "1 1 5.10"), oldest first, at most
// kKept of them. A line that does not read is left out (and said once); a file
// that cannot be read is never replaced in this run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "progress/AnswerHistory.h"

class RecentAnswers : public AnswerHistory {
 public:
  static constexpr const char* kFileName = "recent_answers.txt";
  // Enough for each of the four games' recent answers; a few kilobytes.
  static constexpr std::size_t kKept = 200;
  // An answer slower than this is a child who went away, not their pace.
  static constexpr double kLongestSeconds = 600;

  RecentAnswers() = default;
  // The answers kept in `folder`; none when there is no file. Problems go to `problems`.
  static RecentAnswers Read(const std::string& folder, std::vector<std::string>& problems);
  // `text` as the file in `folder` holds it.
  static RecentAnswers Parse(const std::string& folder, const std::string& text,
                             std::vector<std::string>& problems);

  std::vector<PastAnswer> Recent() const override { return answers_; }
  // The oldest answer goes once kKept are kept; an answer of no game type is
  // not kept, and its seconds are held to 0 to kLongestSeconds.
  void Add(const PastAnswer& answer);
  // Added to since the last Write.
  bool Changed() const { return changed_; }

  std::string Text() const;
  // Writes the file atomically; false with `error` when nothing was written.
  bool Write(std::string& error);

 private:
  std::string folder_;
  std::vector<PastAnswer> answers_;
  bool changed_ = false;
  bool canWrite_ = true;
};
