/*
 * Appends time-stamped log lines to a file that stays open for the sink's lifetime. If opening
 * fails, the handle stays null and writes do nothing.
 */
#include "engine/base/FileLogSink.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

namespace engine {

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
  if (!file_) return;
  // A blank line before the header when earlier runs are above it.
  std::fseek(file_, 0, SEEK_END);
  // Zero at the end of the file means nothing was there before, so the header gets no leading
  // blank line.
  const bool empty = std::ftell(file_) == 0;
  std::fprintf(file_, "%s==== run started %s (process %ld)\n", empty ? "" : "\n",
               TimeStamp().substr(0, 19).c_str(), static_cast<long>(getpid()));
  std::fflush(file_);
}

FileLogSink::~FileLogSink() {
  if (file_) std::fclose(file_);
}

std::string FileLogSink::TimeStamp() {
  // Seconds and milliseconds come from one clock reading, so they cannot straddle a second
  // boundary.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // Continues at the terminator strftime left after 19 characters; the header's substr(0, 19) cuts
  // this part off again.
  std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
  return text;
}

void FileLogSink::Write(const LogEntry& entry) {
  if (!file_) return;
  const auto level = LogLevelName(entry.level);
  std::fprintf(file_, "%s [%.*s] %s\n", TimeStamp().c_str(), static_cast<int>(level.size()),
               level.data(), entry.message.c_str());
  std::fflush(file_);
}

}  // namespace engine
