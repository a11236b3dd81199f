// FileLogSink: appends "2026-05-01 14:03:07.250 [level] message" lines (local
// time) to a file, flushed per line so a crash or a kill loses nothing that
// was logged. Each sink opens a new section, so the runs kept in one file
// stay apart: "==== run started 2026-05-01 14:03:07 (process 4242)".
#pragma once

#include <cstdio>
#include <string>

#include "engine/base/Log.h"

namespace engine {

class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  void Write(const LogEntry& entry) override;

  // The wall clock as the lines show it, to the millisecond.
  static std::string TimeStamp();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace engine
