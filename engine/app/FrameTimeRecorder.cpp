#include "engine/app/FrameTimeRecorder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace engine {

std::unique_ptr<FrameTimeRecorder> FrameTimeRecorder::Open(const std::string& path,
                                                           std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    error = "cannot write the frame times to \"" + path + "\": " + std::strerror(errno);
    return nullptr;
  }
  auto recorder = std::unique_ptr<FrameTimeRecorder>(new FrameTimeRecorder(file, path));
  // Microseconds; "render" is the drawing part (layout, draw list, renderer);
  // the start in milliseconds from the first frame shows the sleeps between.
  if (std::fputs("frame\tscene\tcpu_us\twall_us\trender_cpu_us\trender_wall_us\tdrew\tstart_ms\n",
                 file) < 0)
    recorder->Failed();
  return recorder;
}

FrameTimeRecorder::~FrameTimeRecorder() {
  if (std::fclose(file_) != 0) Failed();
}

void FrameTimeRecorder::Failed() {
  if (!ok_) return;
  ok_ = false;
  std::fprintf(stderr, "wordworks: the frame times could not all be written to \"%s\": %s\n",
               path_.c_str(), std::strerror(errno));
}

FrameTimeRecorder::Stamp FrameTimeRecorder::Now() {
  Stamp s;
  s.wall =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec t{};
  // The thread's own time: other programs on the machine and the renderer's
  // threads do not count, waiting for them shows as wall time only.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) {
    s.cpu = static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    return s;
  }
#endif
  s.cpu = s.wall;
  return s;
}

void FrameTimeRecorder::BeginFrame() {
  frameStart_ = Now();
  renderMarked_ = false;
}

void FrameTimeRecorder::BeginRender() {
  renderStart_ = Now();
  renderMarked_ = true;
}

void FrameTimeRecorder::EndFrame(std::string_view scene, bool drew) {
  const Stamp end = Now();
  const Stamp render = renderMarked_ ? renderStart_ : end;
  const std::string name = scene.empty() ? "-" : std::string(scene);
  if (frames_ == 0) firstStart_ = frameStart_.wall;
  if (std::fprintf(file_, "%lld\t%s\t%.1f\t%.1f\t%.1f\t%.1f\t%d\t%.3f\n",
                   static_cast<long long>(frames_), name.c_str(), end.cpu - frameStart_.cpu,
                   end.wall - frameStart_.wall, end.cpu - render.cpu, end.wall - render.wall,
                   drew ? 1 : 0, (frameStart_.wall - firstStart_) / 1e3) < 0)
    Failed();
  ++frames_;
}

}  // namespace engine
