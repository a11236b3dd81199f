// Application: one running game — the world of scenes and the services its
// components use (clock, scheduler, routines, tweens, notifications, input,
// the mixer, log, random) — and the frame loop that drives them in the order
// of FramePhase.h. Tests, benchmarks and headless runs drive it on a virtual
// clock with Step and Advance; a window run calls Run. Nothing in it is
// global, so a test may run several applications side by side.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/app/FramePhase.h"
#include "engine/app/ScreenTransition.h"
#include "engine/assets/AssetLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/NotificationCenter.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"
#include "engine/scene/AssetResolver.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/render/Letterbox.h"
#include "engine/time/Clock.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Platform;

struct ApplicationOptions {
  double frameRate = 60;
  std::uint64_t seed = 1;
  // Real time follows the frames run (headless) rather than the wall clock.
  bool virtualClock = true;
  // No sound card: the null audio device mixes on the virtual clock.
  bool headlessAudio = true;
  // Where the bundles and the built-in resources are; empty: beside the
  // executable ("StreamingAssets" and "resources").
  std::string streamingAssets;
  std::string resources;
};

class Application {
 public:
  explicit Application(ApplicationOptions options = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  World& GetWorld() { return world_; }
  Log& GetLog() { return log_; }
  Clock& GetClock() { return clock_; }
  Scheduler& GetScheduler() { return scheduler_; }
  RoutineRunner& GetRoutines() { return routines_; }
  TweenEngine& GetTweens() { return tweens_; }
  NotificationCenter& GetNotifications() { return notifications_; }
  Random& GetRandom() { return random_; }
  Input& GetInput() { return input_; }
  Mixer& GetMixer() { return mixer_; }
  AudioDevice& GetAudioDevice() { return *audio_; }
  FontLibrary& GetFonts() { return fonts_; }
  AssetLoader& GetAssets() { return *assets_; }
  // The component types scene files may name; the game adds its own.
  ComponentRegistry& GetComponents() { return components_; }
  SceneManager& GetScenes() { return *scenes_; }
  // Loads what scene and template files need (pictures, sounds, templates...).
  AssetResolver& GetAssetResolver() { return *resolver_; }
  // The screen-transition facility, on a persistent object; made again if
  // that object was destroyed, so there is always one to hand a transition to.
  ScreenTransition& GetTransition();
  const std::string& StreamingAssetsFolder() const { return streamingAssets_; }
  const std::string& ResourcesFolder() const { return resources_; }
  EventSystem& GetEventSystem() { return eventSystem_; }
  AnimatorSystem& GetAnimators() { return animators_; }
  // Where the game registers its state behaviour types, before scenes load.
  StateBehaviourRegistry& GetStateBehaviours() { return behaviours_; }

  // The window or the off-screen surface; none for pure logic tests, which
  // then never draw. The platform must outlive the application's use of it.
  void AttachPlatform(Platform* platform);
  Platform* GetPlatform() const { return platform_; }
  // Headless runs draw only when asked (Screenshot); a window every frame.
  void SetRenderEveryFrame(bool every) { renderEveryFrame_ = every; }

  double FrameRate() const { return frameRate_; }
  void SetFrameRate(double framesPerSecond);

  // Runs one frame of `dt` seconds through every phase.
  void RunFrame(double dt);
  // Runs `frames` frames at the frame rate.
  void Step(int frames = 1);
  // Runs as many frames at the frame rate as make up `seconds`.
  void Advance(double seconds);
  // The window loop: frames on the wall clock until quit, or until `runFor`
  // seconds of game time have passed.
  void Run(std::optional<double> runFor = std::nullopt);

  // Draws the current state and writes it as a PNG; false with the reason.
  bool Screenshot(const std::string& path, std::string& error);
  // Where the picture sits in the window this frame (canvas <-> screen).
  const Letterbox& GetLetterbox() const { return letterbox_; }

  // Called after the built-in work of a phase, every frame, in the order added.
  void AddFrameHook(FramePhase phase, std::function<void()> hook);

  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

 private:
  void RunHooks(FramePhase phase);
  void UpdateLetterbox();
  // Draws the frame; `force` draws even when it would look the same as the last.
  void Render(bool force);
  // The current picture as a texture, for a transition's overlay.
  std::shared_ptr<const Texture> CapturePicture();

  // Declared before the world: the world's teardown still uses them.
  Log log_;
  Clock clock_;
  Random random_;
  Scheduler scheduler_;
  RoutineRunner routines_;
  TweenEngine tweens_;
  NotificationCenter notifications_;
  Input input_;
  FontLibrary fonts_;
  StateBehaviourRegistry behaviours_;
  AnimatorSystem animators_;
  Mixer mixer_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<AssetLoader> assets_;
  std::string streamingAssets_;
  std::string resources_;
  ComponentRegistry components_;
  std::unique_ptr<AssetResolver> resolver_;
  World world_;
  EventSystem eventSystem_;
  std::unique_ptr<SceneManager> scenes_;
  // Weak: its object may be destroyed like any other.
  Handle<ScreenTransition> transition_;

  Platform* platform_ = nullptr;
  bool renderEveryFrame_ = false;
  Letterbox letterbox_ = Letterbox::Fit(1920, 1080);
  DrawList drawList_;
  // What was last shown, so an unchanged window frame is not drawn again.
  std::uint64_t shownHash_ = 0;
  int shownWidth_ = 0;
  int shownHeight_ = 0;
  double shownAt_ = -1;
  double frameRate_ = 60;
  double virtualRealTime_ = 0;
  bool quitRequested_ = false;
  std::array<std::vector<std::function<void()>>, kFramePhaseCount> hooks_;
};

}  // namespace engine
