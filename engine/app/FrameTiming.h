// FrameTiming: what one frame cost on the wall clock, phase by phase (the
// phases of FramePhase.h), for a frame-time log. The application fills one
// per frame only while a sink is set; timing changes nothing the frame does.
#pragma once

#include <array>
#include <cstdint>

#include "engine/app/FramePhase.h"

namespace engine {

struct FrameTiming {
  std::int64_t frame = 0;
  std::array<double, kFramePhaseCount> seconds{};
  // Its picture was drawn and shown (an unchanged one is not).
  bool drawn = false;
  // Of the render phase: handing the list to the device, and showing it
  // (where a software GL rasterises and copies the picture to the screen).
  double drawSeconds = 0;
  double presentSeconds = 0;

  double Total() const {
    double sum = 0;
    for (double s : seconds) sum += s;
    return sum;
  }
  static const char* PhaseName(FramePhase phase);
};

inline const char* FrameTiming::PhaseName(FramePhase phase) {
  static constexpr const char* kNames[kFramePhaseCount] = {
      "input", "fixed", "update", "timed", "tweens", "animators", "destruction", "audio", "render"};
  return kNames[static_cast<int>(phase)];
}

}  // namespace engine
