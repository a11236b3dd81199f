#include "engine/app/Application.h"

#include <cmath>

namespace engine {

Application::Application(ApplicationOptions options)
    : random_(options.seed),
      scheduler_(clock_, log_),
      routines_(clock_, log_),
      tweens_(clock_, log_),
      notifications_(log_),
      world_(log_) {
  SetFrameRate(options.frameRate);
  if (options.virtualClock) clock_.SetRealTimeSource([this] { return virtualRealTime_; });
  auto& services = world_.Services();
  services.Provide(log_);
  services.Provide(clock_);
  services.Provide(random_);
  services.Provide(scheduler_);
  services.Provide(routines_);
  services.Provide(tweens_);
  services.Provide(notifications_);
  services.Provide(*this);
}

Application::~Application() {
  // Components see their OnDisable/OnDestroy while every service still exists.
  world_.Shutdown();
}

void Application::SetFrameRate(double framesPerSecond) {
  frameRate_ = framesPerSecond > 0 ? framesPerSecond : 60;
}

void Application::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  hooks_[static_cast<int>(phase)].push_back(std::move(hook));
}

void Application::RunHooks(FramePhase phase) {
  for (auto& hook : hooks_[static_cast<int>(phase)]) hook();
}

void Application::RunFrame(double dt) {
  virtualRealTime_ += dt;
  const int fixedSteps = clock_.BeginFrame(dt);

  RunHooks(FramePhase::Input);

  for (int i = 0; i < fixedSteps; ++i) {
    clock_.BeginFixedStep();
    world_.RunStarts();
    world_.RunFixedUpdate();
    RunHooks(FramePhase::FixedSteps);
    clock_.EndFixedStep();
  }

  world_.RunStarts();
  world_.RunUpdate();
  RunHooks(FramePhase::Update);

  scheduler_.Tick();
  routines_.Tick();
  RunHooks(FramePhase::TimedCalls);

  tweens_.Tick();
  RunHooks(FramePhase::Tweens);

  RunHooks(FramePhase::Animators);

  world_.FlushDestroyed();
  RunHooks(FramePhase::Destruction);

  RunHooks(FramePhase::Render);
}

void Application::Step(int frames) {
  for (int i = 0; i < frames && !quitRequested_; ++i) RunFrame(1.0 / frameRate_);
}

void Application::Advance(double seconds) {
  // At least `seconds` pass; the tolerance keeps 0.5 s at 60 fps at 30 frames.
  const int frames = static_cast<int>(std::ceil(seconds * frameRate_ - 1e-6));
  Step(frames);
}

}  // namespace engine
