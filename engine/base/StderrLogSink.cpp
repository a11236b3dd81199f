/*
 * Formats each entry as one line on standard error, passing the level's length explicitly to
 * printf.
 */
#include "engine/base/StderrLogSink.h"

#include <cstdio>

namespace engine {

void StderrLogSink::Write(const LogEntry& entry) {
  const auto level = LogLevelName(entry.level);
  std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(level.size()), level.data(),
               entry.message.c_str());
}

}  // namespace engine
