/*
 * Loads the answer history, lets it grow in memory and writes it back as text. Read takes the
 * file's bytes and hands them to Parse, which keeps the good lines and reports the bad ones in a
 * single message. Add then appends to the list, and Write saves what Text makes of it. Two flags
 * link these steps: canWrite_ carries a failed read forward to Write, and changed_ tells the
 * caller whether a Write is due.
 */
#include "progress/RecentAnswers.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/io/Storage.h"

namespace {

// The leading '#' is what makes Parse skip this line when the file is read again.
constexpr const char* kHeader =
    "# the child's most recent answers, oldest first: game type, right (1 or 0), seconds";
// kKept short lines; a file far longer is not one of ours.
constexpr std::size_t kMaxFileBytes = 256 * 1024;

// Fills `answer` only when the whole line is good, so a refused line leaves it untouched.
bool ReadLine(const std::string& line, PastAnswer& answer) {
  std::istringstream in(line);
  std::string type, right, seconds, extra;
  // A fourth word refuses the line: "1 1 5.10 x" is not an answer.
  if (!(in >> type >> right >> seconds) || (in >> extra)) return false;
  if (type.size() != 1 || type[0] < '1' || type[0] > '4') return false;
  if (right != "0" && right != "1") return false;
  double value = 0;
  const auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  // The number must use up the whole word; "5.1x" stops at the x and is refused.
  if (error != std::errc() || end != seconds.data() + seconds.size()) return false;
  // from_chars also accepts "inf" and "nan", and a NaN would pass both range comparisons.
  if (!std::isfinite(value) || value < 0 || value > RecentAnswers::kLongestSeconds) return false;
  answer = {type[0] - '0', right == "1", value};
  return true;
}

}  // namespace

RecentAnswers RecentAnswers::Read(const std::string& folder, std::vector<std::string>& problems) {
  RecentAnswers answers;
  answers.folder_ = folder;
  std::error_code ignored;
  // The folder name is already set, so a history that starts empty can still be written later.
  if (!std::filesystem::is_directory(folder, ignored)) return answers;
  engine::Storage storage(folder);
  if (!storage.IsReady() || !storage.Exists(kFileName)) return answers;
  engine::Storage::Bytes bytes;
  bool tooLarge = false;
  std::string why;
  if (!storage.ReadCapped(kFileName, kMaxFileBytes, bytes, tooLarge, why)) {
    if (tooLarge) {
      // Nothing in it can be trusted; the answers start again.
      problems.push_back(folder + "/" + kFileName +
                         ": longer than the answers it keeps can be; started again");
      return answers;
    }
    problems.push_back(why + "; the pace starts from no answers and the file is left as it is");
    answers.canWrite_ = false;
    return answers;
  }
  return Parse(folder, std::string(bytes.begin(), bytes.end()), problems);
}

RecentAnswers RecentAnswers::Parse(const std::string& folder, const std::string& text,
                                   std::vector<std::string>& problems) {
  RecentAnswers answers;
  answers.folder_ = folder;
  std::istringstream in(text);
  std::string line;
  int bad = 0;
  int firstBad = 0;
  // Comments and blanks are counted too, so the number reported is the line's place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    PastAnswer answer;
    if (!ReadLine(line, answer)) {
      if (bad++ == 0) firstBad = number;
      continue;
    }
    answers.answers_.push_back(answer);
  }
  if (bad > 0)
    problems.push_back(folder + "/" + kFileName + ": " + std::to_string(bad) +
                       (bad == 1 ? " line" : " lines") + " (the first at line " +
                       std::to_string(firstBad) + ") did not read and were left out");
  // Drops from the front, where the oldest are: of 230 answers read, the first 30 go.
  if (answers.answers_.size() > kKept)
    answers.answers_.erase(answers.answers_.begin(),
                           answers.answers_.end() - static_cast<std::ptrdiff_t>(kKept));
  return answers;
}

void RecentAnswers::Add(const PastAnswer& answer) {
  if (answer.unitType < 1 || answer.unitType > 4) return;
  PastAnswer kept = answer;
  if (!std::isfinite(kept.seconds) || kept.seconds < 0) kept.seconds = 0;
  if (kept.seconds > kLongestSeconds) kept.seconds = kLongestSeconds;
  answers_.push_back(kept);
  // One erase is enough, because Parse and earlier calls leave at most kKept answers.
  if (answers_.size() > kKept) answers_.erase(answers_.begin());
  changed_ = true;
}

std::string RecentAnswers::Text() const {
  std::string text = std::string(kHeader) + "\n";
  for (const PastAnswer& a : answers_) {
    // to_chars: the same decimal point in every locale, as from_chars reads it.
    char seconds[32];
    // Two decimals are kept, so 7.456 seconds is written as 7.46; the longest, 600.00, fits the
    // buffer easily.
    const auto end =
        std::to_chars(seconds, seconds + sizeof seconds, a.seconds, std::chars_format::fixed, 2)
            .ptr;
    text +=
        std::to_string(a.unitType) + (a.right ? " 1 " : " 0 ") + std::string(seconds, end) + "\n";
  }
  return text;
}

bool RecentAnswers::Write(std::string& error) {
  if (!canWrite_) {
    error = folder_ + "/" + kFileName + " could not be read, so it is not replaced";
    return false;
  }
  engine::Storage storage(folder_);
  if (!storage.IsReady()) {
    error = storage.FolderError();
    return false;
  }
  if (!storage.ReplaceAtomically(kFileName, Text(), error)) return false;
  // Cleared only after the file is replaced, so a failed write is tried again at the next save.
  changed_ = false;
  return true;
}
