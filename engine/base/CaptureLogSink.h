// CaptureLogSink: keeps every entry in order so tests can read the log back.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Threading.h"

namespace engine {

class CaptureLogSink : public LogSink {
 public:
  void Write(const LogEntry& entry) override;

  std::vector<LogEntry> Entries() const;
  // Messages only, optionally of one level.
  std::vector<std::string> Messages() const;
  std::vector<std::string> Messages(LogLevel level) const;
  bool Contains(std::string_view message) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
