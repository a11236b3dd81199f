/*
 * Passes each message to the registered sinks in the order they were added, with one mutex
 * guarding both the list and the writing.
 */
#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

void Log::RemoveSink(const LogSink* sink) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [sink](const auto& s) { return s.get() == sink; });
}

void Log::Write(LogLevel level, std::string_view message) {
  const LogEntry entry{level, std::string(message)};
  std::lock_guard lock(mutex_);
  // The mutex is held here and is not recursive, so a sink must not log to this Log.
  for (const auto& sink : sinks_) sink->Write(entry);
}

}  // namespace engine
