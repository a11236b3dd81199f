// StderrLogSink: writes "[level] message" lines to standard error.
#pragma once

#include "engine/base/Log.h"

namespace engine {

class StderrLogSink : public LogSink {
 public:
  void Write(const LogEntry& entry) override;
};

}  // namespace engine
