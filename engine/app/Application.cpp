#include "engine/app/Application.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/LogStateBehaviour.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/app/FrameTimeRecorder.h"
#include "engine/app/FrameTiming.h"
#include "engine/app/Platform.h"
#include "engine/app/PlatformPaths.h"
#include "engine/app/ScreenTransition.h"
#include "engine/assets/AssetLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/NotificationCenter.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/AssetResolver.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutInputs.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/WorldDrawer.h"

namespace engine {

struct Application::Services {
  explicit Services(const ApplicationOptions& options)
      : log(options.logSinks),
        random(options.seed),
        scheduler(clock, log),
        routines(clock, log),
        tweens(clock, log),
        notifications(log),
        fonts(log),
        mixer(log),
        audio(AudioDevice::Open(mixer, log, options.headlessAudio)),
        // On the virtual clock loads run on the main thread, a frame per step,
        // so a headless run takes the same frames every time.
        assets(std::make_unique<AssetLoader>(
            log, mixer.Rate(), options.virtualClock ? 0 : WorkerPool::kDefaultThreads,
            Bundle::kMaxEntryBytes, [] { ImageCodec::ReleaseThreadState(); })),
        world(log),
        eventSystem(world) {}

  // Declared before the world: the world's teardown still uses them.
  Log log;
  Clock clock;
  Random random;
  Scheduler scheduler;
  RoutineRunner routines;
  TweenEngine tweens;
  NotificationCenter notifications;
  Input input;
  FontLibrary fonts;
  StateBehaviourRegistry behaviours;
  AnimatorSystem animators;
  Mixer mixer;
  std::unique_ptr<AudioDevice> audio;
  std::unique_ptr<AssetLoader> assets;
  ComponentRegistry components;
  std::unique_ptr<AssetResolver> resolver;
  World world;
  EventSystem eventSystem;
  std::unique_ptr<SceneManager> scenes;
  Letterbox letterbox = Letterbox::Fit(1920, 1080);
  DrawList drawList;
  DrawList shownList;         // the last one drawn
  LayoutInputs layoutInputs;  // what this frame's layout read
  // A transition's captured picture: a render target, and the frame it shows,
  // drawn into it only when the overlay is first drawn with it (a transition
  // that clears the overlay at once never costs a draw).
  std::shared_ptr<const Texture> captureTarget;
  DrawList captureList;
  bool captureDrawn = false;
  Vector2 captureUv0, captureUv1;
};

Application::Application(ApplicationOptions options)
    : services_(std::make_unique<Services>(options)) {
  Services& s = *services_;
  SetFrameRate(options.frameRate);
  // The names below are joined on without a separator, so this string has to end with one.
  const std::string beside = PlatformPaths::ExecutableFolder();
  streamingAssets_ =
      options.streamingAssets.empty() ? beside + "StreamingAssets" : options.streamingAssets;
  resources_ = options.resources.empty() ? beside + "resources" : options.resources;
  s.fonts.SetSearchFolder(resources_ + "/fonts");
  RegisterEngineComponents(s.components);
  s.resolver = std::make_unique<AssetResolver>(*s.assets, streamingAssets_, resources_,
                                               s.components, s.behaviours, s.log);
  // Takes the resolver by reference, so the resolver has to be made first.
  s.scenes = std::make_unique<SceneManager>(s.world, *s.assets, *s.resolver, s.components, s.log,
                                            streamingAssets_, resources_);
  // Real time then moves by the frame lengths handed to RunFrame and not by the wall clock.
  if (options.virtualClock) s.clock.SetRealTimeSource([this] { return virtualRealTime_; });
  auto& services = s.world.Services();
  services.Provide(s.log);
  services.Provide(s.clock);
  services.Provide(s.random);
  services.Provide(s.scheduler);
  services.Provide(s.routines);
  services.Provide(s.tweens);
  services.Provide(s.notifications);
  services.Provide(s.input);
  services.Provide(s.mixer);
  services.Provide(s.fonts);
  services.Provide(s.eventSystem);
  services.Provide(s.animators);
  services.Provide(s.behaviours);
  RegisterEngineStateBehaviours(s.behaviours);
  services.Provide(*s.assets);
  services.Provide(s.components);
  services.Provide(*s.scenes);
  // Called for its effect: it creates the transition object and provides it as a service.
  GetTransition();
  services.Provide(*this);
}

// Makes the transition again if the old one is gone: when the handle gives null, a new object goes
// into the persistent scene, and both the handle and the service are pointed at it.
ScreenTransition& Application::GetTransition() {
  if (ScreenTransition* facility = transition_.Get()) return *facility;
  auto& object = services_->world.PersistentScene().CreateObject("Screen Transition");
  auto& facility = object.AddComponent<ScreenTransition>();
  transition_ = facility;
  services_->world.Services().Provide(facility);
  return facility;
}

// The references handed out from here on point into `services_`, so they must not outlive the
// Application.
World& Application::GetWorld() { return services_->world; }
Log& Application::GetLog() { return services_->log; }
Clock& Application::GetClock() { return services_->clock; }
Scheduler& Application::GetScheduler() { return services_->scheduler; }
RoutineRunner& Application::GetRoutines() { return services_->routines; }
TweenEngine& Application::GetTweens() { return services_->tweens; }
NotificationCenter& Application::GetNotifications() { return services_->notifications; }
Random& Application::GetRandom() { return services_->random; }
Input& Application::GetInput() { return services_->input; }
Mixer& Application::GetMixer() { return services_->mixer; }
AudioDevice& Application::GetAudioDevice() { return *services_->audio; }
FontLibrary& Application::GetFonts() { return services_->fonts; }
AssetLoader& Application::GetAssets() { return *services_->assets; }
ComponentRegistry& Application::GetComponents() { return services_->components; }
SceneManager& Application::GetScenes() { return *services_->scenes; }
AssetResolver& Application::GetAssetResolver() { return *services_->resolver; }
EventSystem& Application::GetEventSystem() { return services_->eventSystem; }
AnimatorSystem& Application::GetAnimators() { return services_->animators; }
StateBehaviourRegistry& Application::GetStateBehaviours() { return services_->behaviours; }
const Letterbox& Application::GetLetterbox() const { return services_->letterbox; }

Application::~Application() {
  // The workers stop calling on the platform before it may go.
  services_->assets->SetOnResultReady({});
  // Components see their OnDisable/OnDestroy while every service still exists.
  services_->world.Shutdown();
}

void Application::AttachPlatform(Platform* platform) {
  platform_ = platform;
  renderEveryFrame_ = platform && !platform->IsHeadless();
  // A window sleeping between frames wakes as soon as a load's result is
  // ready: a chain of loads (the boot's) then costs its work, not a frame a step.
  if (renderEveryFrame_)
    services_->assets->SetOnResultReady([platform] { platform->WakeUp(); });
  else
    services_->assets->SetOnResultReady({});
  if (platform)
    services_->world.Services().Provide(*platform);
  else
    services_->world.Services().Withdraw<Platform>();
  UpdateLetterbox();
}

void Application::SetFrameRate(double framesPerSecond) {
  // Zero, negative and NaN rates fail the comparison and become 60, so the 1.0 / frameRate_ in the
  // loops never divides by zero.
  frameRate_ = framesPerSecond > 0 ? framesPerSecond : 60;
}

void Application::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  hooks_[static_cast<int>(phase)].push_back(std::move(hook));
}

void Application::RunHooks(FramePhase phase) {
  for (auto& hook : hooks_[static_cast<int>(phase)]) hook();
}

void Application::UpdateLetterbox() {
  // The size used while no platform is attached; the aspect is likewise 16:9 until there is a main
  // camera.
  int w = 1920, h = 1080;
  if (platform_) platform_->Device().OutputSize(w, h);
  const Camera* camera = Camera::Main(services_->world);
  services_->letterbox = Letterbox::Fit(w, h, camera ? camera->aspect : 16.0f / 9.0f);
}

void Application::RecordFrameTimes(std::unique_ptr<FrameTimeRecorder> recorder) {
  frameTimes_ = std::move(recorder);
}

void Application::RunFrame(double dt) {
  // The frame-time log's clock: read only while someone listens.
  using Wall = std::chrono::steady_clock;
  const bool timed = static_cast<bool>(timingSink_);
  renderDrawSeconds_ = renderPresentSeconds_ = 0;
  FrameTiming timing;
  Wall::time_point phaseStart = timed ? Wall::now() : Wall::time_point{};
  const auto phaseDone = [&](FramePhase phase) {
    if (!timed) return;
    const auto now = Wall::now();
    timing.seconds[static_cast<int>(phase)] +=
        std::chrono::duration<double>(now - phaseStart).count();
    phaseStart = now;
  };
  if (frameTimes_) frameTimes_->BeginFrame();
  virtualRealTime_ += dt;
  const int fixedSteps = services_->clock.BeginFrame(dt, Clock::kMaxFrameStep + frameStepLimit_);
  frameStepLimit_ = 0;
  // Loads that finished on the workers before this frame began complete now.
  services_->assets->Tick();

  if (platform_) {
    bool quit = false;
    platform_->PumpEvents(services_->input, quit);
    if (quit) RequestQuit();
  }
  if (services_->input.TouchedThisFrame()) lastTouchAt_ = services_->clock.RealTimeSinceStartup();
  UpdateLetterbox();
  // Pointer hits need this frame's layout.
  UiLayout::Update(services_->world);
  if (platform_ && renderEveryFrame_)
    services_->layoutInputs.Capture(services_->world);
  else
    services_->layoutInputs.Clear();
  services_->eventSystem.Tick(services_->input, services_->letterbox);
  RunHooks(FramePhase::Input);
  phaseDone(FramePhase::Input);

  for (int i = 0; i < fixedSteps; ++i) {
    services_->clock.BeginFixedStep();
    services_->world.RunStarts();
    services_->world.RunFixedUpdate();
    RunHooks(FramePhase::FixedSteps);
    services_->clock.EndFixedStep();
  }
  phaseDone(FramePhase::FixedSteps);

  services_->world.RunStarts();
  services_->world.RunUpdate();
  RunHooks(FramePhase::Update);
  phaseDone(FramePhase::Update);

  services_->scheduler.Tick();
  services_->routines.Tick();
  RunHooks(FramePhase::TimedCalls);
  phaseDone(FramePhase::TimedCalls);

  services_->tweens.Tick();
  RunHooks(FramePhase::Tweens);
  phaseDone(FramePhase::Tweens);

  services_->animators.Tick(services_->clock);
  RunHooks(FramePhase::Animators);
  phaseDone(FramePhase::Animators);

  services_->world.FlushDestroyed();
  RunHooks(FramePhase::Destruction);
  phaseDone(FramePhase::Destruction);

  services_->audio->Advance(services_->clock.DeltaTime());
  RunHooks(FramePhase::Audio);
  phaseDone(FramePhase::Audio);

  if (frameTimes_) frameTimes_->BeginRender();
  // A transition handed over this frame covers the picture as it is now.
  ScreenTransition* facility = transition_.Get();
  if (facility) facility->CoverPending([this] { return CapturePicture(); });
  // A captured picture the overlay no longer shows is let go, with what it held.
  if (services_->captureTarget && (!facility || facility->Overlay() != services_->captureTarget)) {
    services_->captureTarget.reset();
    services_->captureList.Clear();
  }
  const std::int64_t drawnBefore = framesDrawn_;
  // A deferred picture keeps a lost window's redraw request for the frame that draws.
  bool drew = false;
  if (platform_ && renderEveryFrame_ && !drawDeferred_)
    drew = lastFrameChanged_ = Render(platform_->TakeRedrawRequest());
  RunHooks(FramePhase::Render);
  services_->input.EndFrame();
  phaseDone(FramePhase::Render);
  if (timed) {
    timing.frame = services_->clock.FrameCount();
    timing.drawn = framesDrawn_ != drawnBefore;
    timing.drawSeconds = renderDrawSeconds_;
    timing.presentSeconds = renderPresentSeconds_;
    timingSink_(timing);
  }
  if (frameTimes_) {
    const Scene* active = services_->world.ActiveScene();
    frameTimes_->EndFrame(active ? std::string_view(active->Name()) : std::string_view(), drew);
  }
}

bool Application::BuildFrame(DrawList& list, bool bars) {
  UpdateLetterbox();
  list.Clear();
  const Camera* camera = Camera::Main(services_->world);
  const bool clears = !camera || camera->clearFlags == CameraClearFlags::SolidColor;
  if (clears)
    list.AddRect(services_->letterbox.Content(), camera ? camera->backgroundColor : Color::Black());
  // Tweens and scripts may have moved things since the input phase; when
  // nothing the layout reads changed, another pass would change nothing.
  if (services_->layoutInputs.Changed(services_->world)) {
    UiLayout::Update(services_->world);
    services_->layoutInputs.Capture(services_->world);
  }
  WorldDrawer::Build(services_->world, services_->letterbox, list);
  const ScreenTransition* facility = transition_.Get();
  if (const auto overlay = facility ? facility->Overlay() : nullptr) {
    const RectF& c = services_->letterbox.Content();
    const Vector2 corners[4] = {
        {c.x, c.y}, {c.x + c.width, c.y}, {c.x + c.width, c.y + c.height}, {c.x, c.y + c.height}};
    // A captured picture is of the whole window; the overlay shows its picture part.
    const bool captured = overlay == services_->captureTarget;
    const Vector2 uv0 = captured ? services_->captureUv0 : Vector2{0, 0};
    const Vector2 uv1 = captured ? services_->captureUv1 : Vector2{1, 1};
    const Vector2 uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    list.AddQuad(overlay, corners, uvs, facility->OverlayColor());
  }
  // Bars last, so nothing drawn outside the picture shows.
  if (bars)
    for (const RectF& bar : services_->letterbox.Bars()) list.AddRect(bar, Color::Black());
  return clears;
}

bool Application::Render(bool force) {
  RenderDevice& device = platform_->Device();
  const bool clears = BuildFrame(services_->drawList, true);
  // An unchanged picture is not drawn again, which saves the battery; the
  // platform asks for a redraw when the window's picture was lost.
  int w = 0, h = 0;
  device.OutputSize(w, h);
  const bool sameSize = shownValid_ && w == shownWidth_ && h == shownHeight_;
  if (!force && sameSize && services_->drawList.SameAs(services_->shownList)) return false;
  shownWidth_ = w;
  shownHeight_ = h;
  if (services_->captureTarget && !services_->captureDrawn) {
    // The captured frame is drawn into its target now that the overlay shows it.
    services_->captureDrawn = true;
    device.DrawToTarget(services_->captureTarget, services_->captureList);
    services_->captureList.Clear();
  }
  using Wall = std::chrono::steady_clock;
  const auto drawStart = Wall::now();
  auto presentStart = drawStart;
  if (!force && sameSize && clears && device.KeepsPicture()) {
    // Only what changed is drawn again over the picture still shown: the
    // belts' strip, not the whole screen, on a renderer without a GPU.
    const std::vector<RectF> region = services_->drawList.ChangedRegion(services_->shownList);
    device.DrawRegion(services_->drawList, region);
    presentStart = Wall::now();
    device.PresentRegion(region);
  } else {
    if (clears) device.Clear(Color::Black());
    device.Draw(services_->drawList);
    presentStart = Wall::now();
    device.Present();
  }
  renderDrawSeconds_ += std::chrono::duration<double>(presentStart - drawStart).count();
  renderPresentSeconds_ += std::chrono::duration<double>(Wall::now() - presentStart).count();
  ++framesDrawn_;
  // Kept for the next comparison; the old one's buffers are reused.
  std::swap(services_->drawList, services_->shownList);
  shownValid_ = true;
  return true;
}

void Application::Step(int frames) {
  for (int i = 0; i < frames && !quitRequested_; ++i) RunFrame(1.0 / frameRate_);
}

void Application::Advance(double seconds) {
  // At least `seconds` pass; the tolerance keeps 0.5 s at 60 fps at 30 frames.
  // Counted in 64 bits: a long run (1e9 s) must not wrap round to no frames.
  const double wanted = std::ceil(seconds * frameRate_ - 1e-6);
  // Written as a negation so that NaN returns as well; zero seconds also ends here.
  if (!(wanted > 0)) return;
  // 9e18 lies below INT64_MAX, so the cast stays in range; larger values, infinity included, are
  // capped.
  const auto frames = wanted < 9e18 ? static_cast<std::int64_t>(wanted) : INT64_MAX;
  for (std::int64_t i = 0; i < frames && !quitRequested_; ++i) RunFrame(1.0 / frameRate_);
}

bool Application::StoppedOnError() const {
  // Asks the scene manager as well, so a failed boot counts without the flag being set.
  return stoppedOnError_ || services_->scenes->BootFailed();
}

void Application::Run(std::optional<double> runFor) {
  using Wall = std::chrono::steady_clock;
  // A frame begun before this slack of its time, for a load's result, is early.
  constexpr auto kEarly = std::chrono::milliseconds(2);
  auto last = Wall::now();
  // When the loop means the next picture to be drawn, and whether the frame
  // now beginning comes before it only to take a load's result.
  auto due = last;
  bool early = false;
  const double start = services_->clock.Time();
  while (!quitRequested_) {
    const auto now = Wall::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // An early frame runs the game but leaves the picture to its time: the
    // steps of a chain of loads come quickly, the pictures at the frame rate.
    drawDeferred_ = early;
    RunFrame(dt);
    drawDeferred_ = false;
    if (quitRequested_ || (runFor && services_->clock.Time() - start >= *runFor)) break;
    // Sleeps until the next frame is due rather than spin a core (also
    // without vsync, which some drivers ignore); an event ends the wait early.
    const double spent = std::chrono::duration<double>(Wall::now() - now).count();
    double budget = SecondsToNextFrame();
    if (runFor) budget = std::min(budget, start + *runFor - services_->clock.Time());
    const auto wanted =
        now + std::chrono::duration_cast<Wall::duration>(std::chrono::duration<double>(budget));
    // After an early frame the picture it left is still due when it was.
    due = early ? std::min(due, wanted) : wanted;
    budget = std::chrono::duration<double>(due - now).count();
    // A result that came while this frame ran is taken at once; one that
    // comes during the sleep ends it through the platform's WakeUp.
    if (services_->assets->HasResultReady()) {
      frameStepLimit_ = 0;
    } else if (platform_ && spent < budget) {
      platform_->WaitForEvents(budget - spent);
      frameStepLimit_ = budget;
    }
    early = services_->assets->HasResultReady() && Wall::now() + kEarly < due;
  }
}

double Application::SecondsToNextFrame() const {
  const Services& s = *services_;
  const double frame = 1.0 / frameRate_;
  if (quitRequested_ || s.assets->Pending() > 0 || s.scenes->IsLoading()) return frame;
  if (const ScreenTransition* t = transition_.Get(); t && t->IsRunning()) return frame;
  const Motion motion =
      std::max({s.tweens.CurrentMotion(), s.animators.CurrentMotion(), s.world.UpdateMotion()});
  const double untouched = s.clock.RealTimeSinceStartup() - lastTouchAt_;
  if (motion == Motion::Moving) {
    const bool onlyScripts =
        s.tweens.CurrentMotion() != Motion::Moving && s.animators.CurrentMotion() != Motion::Moving;
    const std::optional<float> speed = onlyScripts ? s.world.UpdateMotionSpeed() : std::nullopt;
    if (!speed || !(untouched >= kIdleAfterSeconds)) return frame;
    // Whole fixed steps per picture, so that each moves it as far as the last.
    const int most = static_cast<int>(kSlowestSmoothFrameSeconds / Clock::kFixedStep + 1e-9);
    const int steps = std::clamp(static_cast<int>(kSmoothStepUnits / (*speed * Clock::kFixedStep)),
                                 1, std::max(most, 1));
    if (steps * Clock::kFixedStep <= frame) return frame;
    // A millisecond late, so the steps are surely due when it wakes.
    return std::max(s.clock.SecondsToFixedSteps(steps) + 0.001, frame);
  }
  // The picture changed with no animation running: a script moves it.
  if (lastFrameChanged_ && motion == Motion::Still) return frame;
  if (untouched < kIdleAfterSeconds && (motion == Motion::Looping || lastFrameChanged_))
    return frame;
  double wait = kLongestSleepSeconds;
  if (motion == Motion::Looping)
    wait = untouched < kAsleepAfterSeconds ? kLoopingFrameSeconds : kAsleepLoopingFrameSeconds;
  if (const auto call = s.scheduler.SecondsToNextCall()) wait = std::min(wait, *call);
  if (const auto wake = s.routines.SecondsToNextWake()) wait = std::min(wait, *wake);
  return std::max(wait, frame);
}

std::shared_ptr<const Texture> Application::CapturePicture() {
  if (!platform_) return nullptr;
  RenderDevice& device = platform_->Device();
  // Two transitions handed over in one frame cover the same picture.
  if (services_->captureTarget && !services_->captureDrawn) return services_->captureTarget;
  if (device.HasTargets()) {
    // No read-back and no upload: the frame as it is now is kept as a list
    // and drawn into a render target the size of the window, when shown.
    int w = 0, h = 0;
    device.OutputSize(w, h);
    auto target = Texture::Target(w, h, "screenshot");
    if (target) {
      BuildFrame(services_->captureList, false);
      const RectF& c = services_->letterbox.Content();
      services_->captureUv0 = {c.x / static_cast<float>(w), c.y / static_cast<float>(h)};
      services_->captureUv1 = {(c.x + c.width) / static_cast<float>(w),
                               (c.y + c.height) / static_cast<float>(h)};
      services_->captureTarget = target;
      services_->captureDrawn = false;
      return target;
    }
  }
  Render(true);
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  if (!platform_->Device().ReadPixels(pixels, w, h)) return nullptr;
  // Only the picture, not the bars: the overlay is drawn over the picture.
  const RectF& c = services_->letterbox.Content();
  const int x0 = static_cast<int>(c.x), y0 = static_cast<int>(c.y);
  const int cw = static_cast<int>(c.width), ch = static_cast<int>(c.height);
  if (cw <= 0 || ch <= 0 || x0 + cw > w || y0 + ch > h) return nullptr;
  // No bars (a 16:9 screen, headless): the picture is the whole read-back.
  if (x0 == 0 && y0 == 0 && cw == w && ch == h)
    return Texture::FromPixels(cw, ch, std::move(pixels), "screenshot");
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(cw) * ch * 4);
  for (int y = 0; y < ch; ++y)
    std::copy_n(pixels.begin() + (static_cast<std::ptrdiff_t>(y0 + y) * w + x0) * 4, cw * 4,
                picture.begin() + static_cast<std::ptrdiff_t>(y) * cw * 4);
  return Texture::FromPixels(cw, ch, std::move(picture), "screenshot");
}

// Saves the whole output, bars included, unlike CapturePicture. False comes with the reason in
// `error`.
bool Application::Screenshot(const std::string& path, std::string& error) {
  if (!platform_) {
    error = "nothing to draw on: no window or off-screen surface";
    return false;
  }
  // Forced, so the file shows the world as it is now and not what was last presented.
  Render(true);
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  if (!platform_->Device().ReadPixels(pixels, w, h)) {
    error = "the picture could not be read back";
    return false;
  }
  return ImageCodec::SavePng(path, pixels, w, h, error);
}

}  // namespace engine
