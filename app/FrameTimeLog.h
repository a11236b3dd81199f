// FrameTimeLog: --frame-phases FILE. One line a frame: its number, the wall
// time, the active scene, whether it was drawn, the milliseconds of each
// phase, and what came with it (pictures uploaded, assets decoded, loads in
// flight), so a long frame can be told apart from the ones around it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {
class Application;
struct FrameTiming;
}  // namespace engine

class FrameTimeLog {
 public:
  // Starts timing `app`'s frames into `path`; IsOpen() is false when the
  // file cannot be written. The log must outlive the application's frames.
  FrameTimeLog(engine::Application& app, const std::string& path);
  ~FrameTimeLog();
  FrameTimeLog(const FrameTimeLog&) = delete;
  FrameTimeLog& operator=(const FrameTimeLog&) = delete;

  bool IsOpen() const { return file_ != nullptr; }

 private:
  void Write(const engine::FrameTiming& timing);

  engine::Application& app_;
  std::FILE* file_ = nullptr;
  double start_ = 0;
  std::uint64_t uploads_ = 0;
  std::uint64_t uploadBytes_ = 0;
  std::size_t decodes_ = 0;
};
