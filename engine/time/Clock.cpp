/*
 * Turns each frame's elapsed seconds into game time and due fixed steps, carrying the remainder
 * into the next frame.
 */
#include "engine/time/Clock.h"

#include <algorithm>
#include <chrono>

namespace engine {

Clock::Clock() {
  const auto start = std::chrono::steady_clock::now();
  realTime_ = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
}

double Clock::RealTimeSinceStartup() const { return realTime_(); }

int Clock::BeginFrame(double dt, double maxStep) {
  // The inner max keeps clamp's bounds ordered when maxStep is negative.
  dt = std::clamp(dt, 0.0, std::max(maxStep, 0.0));
  ++frameCount_;
  time_ += dt;
  deltaTime_ = static_cast<float>(dt);
  fixedAccumulator_ += dt;
  // A small tolerance keeps 0.02 s frames at exactly one step despite rounding.
  const int steps = static_cast<int>((fixedAccumulator_ + 1e-9) / kFixedStep);
  // The tolerance can grant a step slightly early, which would leave a negative remainder; 0.05 s
  // gives two steps and keeps 0.01.
  fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - steps * kFixedStep);
  return steps;
}

void Clock::EndFixedStep() {
  inFixedStep_ = false;
  fixedTime_ += kFixedStep;
}

}  // namespace engine
