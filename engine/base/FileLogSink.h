// FileLogSink: appends "[level] message" lines to a file, flushed per line so
// a crash or a kill loses nothing that was logged.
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

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace engine
