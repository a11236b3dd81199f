// ReportCommand: `wordworks report [--book ID] [--profile NAME | --all]
// [--data-dir DIR] [--content DIR] [--today YYYY-MM-DD] --out FILE.html`. Reads
// the children's progress of one book from the data folder, never changing
// it, and writes the report page in one atomic replace. Opens no window and
// no connection: the page stays on the device until a grown-up moves it.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/InstallLayout.h"

class ReportCommand {
 public:
  static constexpr const char* kName = "report";
  static constexpr int kWritten = 0;
  // No such data folder, book or child, a word memory that cannot be read,
  // or the page could not be written.
  static constexpr int kFailed = 1;
  static constexpr int kUsage = 2;

  struct Options {
    std::string book;     // empty: the one book the children have progress in
    std::string profile;  // a child's name; empty with `all`: every child
    bool all = false;
    std::string dataDir;  // empty: the per-user data folder
    std::string content;  // empty: the built-in StreamingAssets
    std::string out;
    std::optional<std::chrono::sys_days> today;  // none: today on this device
    bool help = false;
  };

  // The arguments after "report"; none, with the reason in `error`, when they are wrong.
  static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
  static std::string Usage();
  // What was written goes to `out`, why nothing was to `err`; returns the exit status.
  static int Run(const Options& options, const InstallLayout& layout, std::ostream& out,
                 std::ostream& err);
};
