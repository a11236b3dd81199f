#include "engine/app/Application.h"

#include <chrono>
#include <algorithm>
#include <cmath>

#include "engine/anim/LogStateBehaviour.h"
#include "engine/app/Platform.h"
#include "engine/app/PlatformPaths.h"
#include "engine/scene/EngineComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/WorldDrawer.h"

namespace engine {

Application::Application(ApplicationOptions options)
    : random_(options.seed),
      scheduler_(clock_, log_),
      routines_(clock_, log_),
      tweens_(clock_, log_),
      notifications_(log_),
      fonts_(log_),
      mixer_(log_),
      audio_(AudioDevice::Open(mixer_, log_, options.headlessAudio)),
      // On the virtual clock loads run on the main thread, a frame per step,
      // so a headless run takes the same frames every time.
      assets_(std::make_unique<AssetLoader>(log_, mixer_.Rate(),
                                            options.virtualClock ? 0 : WorkerPool::kDefaultThreads,
                                            Bundle::kMaxEntryBytes,
                                            [] { ImageCodec::ReleaseThreadState(); })),
      world_(log_),
      eventSystem_(world_) {
  SetFrameRate(options.frameRate);
  const std::string beside = PlatformPaths::ExecutableFolder();
  streamingAssets_ = options.streamingAssets.empty() ? beside + "StreamingAssets" : options.streamingAssets;
  resources_ = options.resources.empty() ? beside + "resources" : options.resources;
  fonts_.SetSearchFolder(resources_ + "/fonts");
  RegisterEngineComponents(components_);
  resolver_ = std::make_unique<AssetResolver>(*assets_, streamingAssets_, resources_, components_,
                                              behaviours_, log_);
  scenes_ = std::make_unique<SceneManager>(world_, *assets_, *resolver_, components_, log_,
                                           streamingAssets_, resources_);
  if (options.virtualClock) clock_.SetRealTimeSource([this] { return virtualRealTime_; });
  auto& services = world_.Services();
  services.Provide(log_);
  services.Provide(clock_);
  services.Provide(random_);
  services.Provide(scheduler_);
  services.Provide(routines_);
  services.Provide(tweens_);
  services.Provide(notifications_);
  services.Provide(input_);
  services.Provide(mixer_);
  services.Provide(fonts_);
  services.Provide(eventSystem_);
  services.Provide(animators_);
  services.Provide(behaviours_);
  RegisterEngineStateBehaviours(behaviours_);
  services.Provide(*assets_);
  services.Provide(components_);
  services.Provide(*scenes_);
  GetTransition();
  services.Provide(*this);
}

ScreenTransition& Application::GetTransition() {
  if (ScreenTransition* facility = transition_.Get()) return *facility;
  auto& object = world_.PersistentScene().CreateObject("Screen Transition");
  auto& facility = object.AddComponent<ScreenTransition>();
  transition_ = facility;
  world_.Services().Provide(facility);
  return facility;
}

Application::~Application() {
  // Components see their OnDisable/OnDestroy while every service still exists.
  world_.Shutdown();
}

void Application::AttachPlatform(Platform* platform) {
  platform_ = platform;
  renderEveryFrame_ = platform && !platform->IsHeadless();
  if (platform) world_.Services().Provide(*platform);
  else world_.Services().Withdraw<Platform>();
  UpdateLetterbox();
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

void Application::UpdateLetterbox() {
  int w = 1920, h = 1080;
  if (platform_) platform_->Device().OutputSize(w, h);
  const Camera* camera = Camera::Main(world_);
  letterbox_ = Letterbox::Fit(w, h, camera ? camera->aspect : 16.0f / 9.0f);
}

void Application::RunFrame(double dt) {
  virtualRealTime_ += dt;
  const int fixedSteps = clock_.BeginFrame(dt);
  // Loads that finished on the workers before this frame began complete now.
  assets_->Tick();

  if (platform_) {
    bool quit = false;
    platform_->PumpEvents(input_, quit);
    if (quit) RequestQuit();
  }
  UpdateLetterbox();
  // Pointer hits need this frame's layout.
  UiLayout::Update(world_);
  eventSystem_.Tick(input_, letterbox_);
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

  animators_.Tick(clock_);
  RunHooks(FramePhase::Animators);

  world_.FlushDestroyed();
  RunHooks(FramePhase::Destruction);

  audio_->Advance(clock_.DeltaTime());
  RunHooks(FramePhase::Audio);

  // A transition handed over this frame covers the picture as it is now.
  if (ScreenTransition* facility = transition_.Get())
    facility->CoverPending([this] { return CapturePicture(); });
  if (platform_ && renderEveryFrame_) Render(false);
  RunHooks(FramePhase::Render);
  input_.EndFrame();
}

namespace {

// FNV-1a over what a frame draws: equal hashes mean an identical picture.
std::uint64_t HashOf(const DrawList& list) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(list.Vertices().data(), list.Vertices().size() * sizeof(DrawVertex));
  mix(list.Indices().data(), list.Indices().size() * sizeof(std::uint32_t));
  for (const DrawCommand& c : list.Commands()) {
    const std::uint64_t id = c.texture ? c.texture->Id() : 0;
    mix(&id, sizeof id);
    if (c.clip) mix(&*c.clip, sizeof(RectF));
  }
  return h;
}

}  // namespace

void Application::Render(bool force) {
  RenderDevice& device = platform_->Device();
  UpdateLetterbox();
  drawList_.Clear();
  const Camera* camera = Camera::Main(world_);
  const bool clears = !camera || camera->clearFlags == CameraClearFlags::SolidColor;
  if (clears) drawList_.AddRect(letterbox_.Content(), camera ? camera->backgroundColor : Color::Black());
  // Tweens and scripts may have moved things since the input phase.
  UiLayout::Update(world_);
  WorldDrawer::Build(world_, letterbox_, drawList_);
  const ScreenTransition* facility = transition_.Get();
  if (const auto overlay = facility ? facility->Overlay() : nullptr) {
    const RectF& c = letterbox_.Content();
    const Vector2 corners[4] = {
        {c.x, c.y}, {c.x + c.width, c.y}, {c.x + c.width, c.y + c.height}, {c.x, c.y + c.height}};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    drawList_.AddQuad(overlay, corners, uvs, facility->OverlayColor());
  }
  // Bars last, so nothing drawn outside the picture shows.
  for (const RectF& bar : letterbox_.Bars()) drawList_.AddRect(bar, Color::Black());
  // An idle window (nothing moved) is not drawn again, which saves the
  // battery; it is still refreshed twice a second in case it was uncovered.
  int w = 0, h = 0;
  device.OutputSize(w, h);
  const std::uint64_t hash = HashOf(drawList_);
  const double now = clock_.RealTimeSinceStartup();
  if (!force && hash == shownHash_ && w == shownWidth_ && h == shownHeight_ &&
      now - shownAt_ < 0.5)
    return;
  shownHash_ = hash;
  shownWidth_ = w;
  shownHeight_ = h;
  shownAt_ = now;
  if (clears) device.Clear(Color::Black());
  device.Draw(drawList_);
  device.Present();
}

void Application::Step(int frames) {
  for (int i = 0; i < frames && !quitRequested_; ++i) RunFrame(1.0 / frameRate_);
}

void Application::Advance(double seconds) {
  // At least `seconds` pass; the tolerance keeps 0.5 s at 60 fps at 30 frames.
  const int frames = static_cast<int>(std::ceil(seconds * frameRate_ - 1e-6));
  Step(frames);
}

void Application::Run(std::optional<double> runFor) {
  using Wall = std::chrono::steady_clock;
  auto last = Wall::now();
  const double start = clock_.Time();
  while (!quitRequested_) {
    const auto now = Wall::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    RunFrame(dt);
    if (runFor && clock_.Time() - start >= *runFor) break;
    // Without vsync (some drivers ignore it) keep to the frame rate rather
    // than spin a core; an event ends the wait early.
    const double spent = std::chrono::duration<double>(Wall::now() - now).count();
    const double budget = 1.0 / frameRate_;
    if (platform_ && spent < budget) platform_->WaitForEvents(budget - spent);
  }
}

std::shared_ptr<const Texture> Application::CapturePicture() {
  if (!platform_) return nullptr;
  Render(true);
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  if (!platform_->Device().ReadPixels(pixels, w, h)) return nullptr;
  // Only the picture, not the bars: the overlay is drawn over the picture.
  const RectF& c = letterbox_.Content();
  const int x0 = static_cast<int>(c.x), y0 = static_cast<int>(c.y);
  const int cw = static_cast<int>(c.width), ch = static_cast<int>(c.height);
  if (cw <= 0 || ch <= 0 || x0 + cw > w || y0 + ch > h) return nullptr;
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(cw) * ch * 4);
  for (int y = 0; y < ch; ++y)
    std::copy_n(pixels.begin() + (static_cast<std::ptrdiff_t>(y0 + y) * w + x0) * 4, cw * 4,
                picture.begin() + static_cast<std::ptrdiff_t>(y) * cw * 4);
  return Texture::FromPixels(cw, ch, std::move(picture), "screenshot");
}

bool Application::Screenshot(const std::string& path, std::string& error) {
  if (!platform_) {
    error = "nothing to draw on: no window or off-screen surface";
    return false;
  }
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
