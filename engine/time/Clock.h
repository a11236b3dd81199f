// Clock: the time a frame sees — game time, the frame's time step, real time
// since start, the frame count — and the fixed step (0.02 s) accumulated for
// FixedUpdate. The application advances it; headless runs feed it a virtual
// clock, so every run is the same.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Clock {
 public:
  static constexpr double kFixedStep = 0.02;
  // A stalled frame (a debugger, a slow disk) counts as at most this long, so
  // the game does not jump or run hundreds of fixed steps to catch up.
  static constexpr double kMaxFrameStep = 1.0 / 3.0;

  Clock();

  // Game time at the start of this frame, seconds.
  double Time() const { return time_; }
  // This frame's time step; the fixed step while fixed steps run.
  float DeltaTime() const { return inFixedStep_ ? static_cast<float>(kFixedStep) : deltaTime_; }
  float FixedDeltaTime() const { return static_cast<float>(kFixedStep); }
  double FixedTime() const { return fixedTime_; }
  double RealTimeSinceStartup() const;
  std::int64_t FrameCount() const { return frameCount_; }

  // Where real time comes from; headless runs pass their virtual clock.
  void SetRealTimeSource(std::function<double()> source) { realTime_ = std::move(source); }

  // Driver side: begin a frame of `dt` seconds (at most `maxStep`) and
  // return how many fixed steps are due in it.
  int BeginFrame(double dt, double maxStep = kMaxFrameStep);
  // Seconds until `steps` more fixed steps are due.
  double SecondsToFixedSteps(int steps) const { return steps * kFixedStep - fixedAccumulator_; }
  void BeginFixedStep() { inFixedStep_ = true; }
  void EndFixedStep();

 private:
  double time_ = 0;
  float deltaTime_ = 0;
  double fixedTime_ = 0;
  double fixedAccumulator_ = 0;
  std::int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
  std::function<double()> realTime_;
};

}  // namespace engine
