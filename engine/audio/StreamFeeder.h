// StreamFeeder: the thread that decodes streamed clips ahead of the sound
// card, so the audio callback only copies. It sleeps until a streamed voice
// starts or moves, or until its chunks may need topping up.
#pragma once

#include "engine/base/Threading.h"

namespace engine {

class Mixer;

class StreamFeeder {
 public:
  // A tenth of a second is well inside the second a streamer decodes ahead.
  static constexpr double kTopUpSeconds = 0.1;
  static constexpr double kIdleSeconds = 1.0;

  explicit StreamFeeder(Mixer& mixer);
  // Stops and joins the thread.
  ~StreamFeeder();
  StreamFeeder(const StreamFeeder&) = delete;
  StreamFeeder& operator=(const StreamFeeder&) = delete;

 private:
  void Run();

  Mixer& mixer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace engine
