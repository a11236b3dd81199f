/*
 * Stores log entries in memory and answers queries about them. Every method takes the same mutex,
 * so entries can arrive from one thread while another reads.
 */
#include "engine/base/CaptureLogSink.h"

#include <algorithm>

namespace engine {

void CaptureLogSink::Write(const LogEntry& entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
}

std::vector<LogEntry> CaptureLogSink::Entries() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock, so later writes or a Clear do not disturb the caller's list.
  return entries_;
}

std::vector<std::string> CaptureLogSink::Messages() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.message);
  return out;
}

std::vector<std::string> CaptureLogSink::Messages(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.level == level) out.push_back(e.message);
  return out;
}

bool CaptureLogSink::Contains(std::string_view message) const {
  std::lock_guard lock(mutex_);
  // The whole message must match; a substring is not enough.
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message == message; });
}

void CaptureLogSink::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace engine
