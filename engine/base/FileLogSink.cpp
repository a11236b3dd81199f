#include "engine/base/FileLogSink.h"

namespace engine {

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
  if (file_) std::fclose(file_);
}

void FileLogSink::Write(const LogEntry& entry) {
  if (!file_) return;
  const auto level = LogLevelName(entry.level);
  std::fprintf(file_, "[%.*s] %s\n", static_cast<int>(level.size()), level.data(),
               entry.message.c_str());
  std::fflush(file_);
}

}  // namespace engine
