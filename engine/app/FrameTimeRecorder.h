// FrameTimeRecorder: how long each frame of a run takes on the main thread —
// the thread's CPU time and the wall time, of the whole frame and of its
// drawing part, whether it drew, and the active scene — one line a frame in a
// file (with when it started), for the frame-time benchmark (bench/frame_times.sh). A window run
// keeps one with --frame-times FILE; nothing is measured without it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FrameTimeRecorder {
 public:
  // A recorder writing to `path` (made or emptied); none with the reason.
  static std::unique_ptr<FrameTimeRecorder> Open(const std::string& path, std::string& error);
  ~FrameTimeRecorder();
  FrameTimeRecorder(const FrameTimeRecorder&) = delete;
  FrameTimeRecorder& operator=(const FrameTimeRecorder&) = delete;

  // The frame loop calls these in order, once each per frame.
  void BeginFrame();
  void BeginRender();
  void EndFrame(std::string_view scene, bool drew);

  std::int64_t Frames() const { return frames_; }
  // False once a line could not be written (a full disk): the file is short,
  // and standard error said so once.
  bool Ok() const { return ok_; }

 private:
  FrameTimeRecorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  void Failed();
  struct Stamp {
    double wall = 0;
    double cpu = 0;
  };
  static Stamp Now();

  std::FILE* file_;
  std::string path_;
  Stamp frameStart_;
  Stamp renderStart_;
  double firstStart_ = 0;
  bool renderMarked_ = false;
  std::int64_t frames_ = 0;
  bool ok_ = true;
};

}  // namespace engine
