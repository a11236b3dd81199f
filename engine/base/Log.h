// Log: the engine log with information, warning and error levels, written to
// any number of sinks (standard error, a file, a capture for tests).
// Thread-safe: worker threads may log; sinks are called under one lock.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Threading.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

class Log {
 public:
  Log() = default;
  // With sinks from the first line on: what is logged while the application
  // is still being made (the sound device's start) reaches them too.
  explicit Log(std::vector<std::shared_ptr<LogSink>> sinks) : sinks_(std::move(sinks)) {}

  void AddSink(std::shared_ptr<LogSink> sink);
  void RemoveSink(const LogSink* sink);

  void Write(LogLevel level, std::string_view message);
  void Info(std::string_view message) { Write(LogLevel::Info, message); }
  void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  void Error(std::string_view message) { Write(LogLevel::Error, message); }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
};

}  // namespace engine
