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

#include "engine/app/FramePhase.h"
#include "engine/object/Handle.h"

namespace engine {

// The services are only named here; include the header of each one used.
class AnimatorSystem;
class AssetLoader;
class AssetResolver;
class AudioDevice;
class Clock;
class ComponentRegistry;
class DrawList;
class EventSystem;
class FontLibrary;
struct FrameTiming;
class FrameTimeRecorder;
class Input;
class Letterbox;
class Log;
class LogSink;
class Mixer;
class NotificationCenter;
class Platform;
class Random;
class RoutineRunner;
class Scheduler;
class SceneManager;
class ScreenTransition;
class StateBehaviourRegistry;
class Texture;
class TweenEngine;
class World;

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
  // Sinks the log writes to from its first line, before the sound device and
  // the loaders start; more can be added later with GetLog().AddSink.
  std::vector<std::shared_ptr<LogSink>> logSinks;
};

class Application {
 public:
  explicit Application(ApplicationOptions options = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  World& GetWorld();
  Log& GetLog();
  Clock& GetClock();
  Scheduler& GetScheduler();
  RoutineRunner& GetRoutines();
  TweenEngine& GetTweens();
  NotificationCenter& GetNotifications();
  Random& GetRandom();
  Input& GetInput();
  Mixer& GetMixer();
  AudioDevice& GetAudioDevice();
  FontLibrary& GetFonts();
  AssetLoader& GetAssets();
  // The component types scene files may name; the game adds its own.
  ComponentRegistry& GetComponents();
  SceneManager& GetScenes();
  // Loads what scene and template files need (pictures, sounds, templates...).
  AssetResolver& GetAssetResolver();
  // The screen-transition facility, on a persistent object; made again if
  // that object was destroyed, so there is always one to hand a transition to.
  ScreenTransition& GetTransition();
  const std::string& StreamingAssetsFolder() const { return streamingAssets_; }
  const std::string& ResourcesFolder() const { return resources_; }
  EventSystem& GetEventSystem();
  AnimatorSystem& GetAnimators();
  // Where the game registers its state behaviour types, before scenes load.
  StateBehaviourRegistry& GetStateBehaviours();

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
  // seconds of game time have passed. Between frames it sleeps until the
  // next frame is due (SecondsToNextFrame) or an event arrives. A load's
  // result that is ready ends the sleep at once: that early frame runs every
  // phase but the drawing, which waits for the frame's due time.
  void Run(std::optional<double> runFor = std::nullopt);

  // This long without a touch, looping animations slow down...
  static constexpr double kIdleAfterSeconds = 3;
  static constexpr double kLoopingFrameSeconds = 0.25;
  // ...and this long, they barely move: a software renderer (a tablet
  // without a GPU driver) spends tens of milliseconds on each picture.
  static constexpr double kAsleepAfterSeconds = 10;
  static constexpr double kAsleepLoopingFrameSeconds = 2;
  // The longest sleep with nothing due, so what the game's Update watches
  // (a sound that ended, a clock of its own) is seen soon enough.
  static constexpr double kLongestSleepSeconds = 0.25;
  // What moves at a known, even speed is drawn every few fixed steps, as
  // long as each picture moves it at most this far (canvas units: 0.4 % of
  // the picture's width, under what a film pans by without judder), and at
  // least this often.
  static constexpr double kSmoothStepUnits = 8;
  static constexpr double kSlowestSmoothFrameSeconds = 1.0 / 15;
  // Seconds from the start of the last frame to the next one: a frame at the
  // frame rate while something moves, was touched lately or a load is under
  // way (what moves only at a speed it said: every few fixed steps, as
  // kSmoothStepUnits allows); kLoopingFrameSeconds (later kAsleepLoopingFrameSeconds) when only
  // looping animations move and nobody touched; else until the next timed
  // call or routine, at most kLongestSleepSeconds.
  double SecondsToNextFrame() const;
  // Frames whose picture was drawn and shown (unchanged ones are not).
  std::int64_t FramesDrawn() const { return framesDrawn_; }

  // Draws the current state and writes it as a PNG; false with the reason.
  bool Screenshot(const std::string& path, std::string& error);
  // Where the picture sits in the window this frame (canvas <-> screen).
  const Letterbox& GetLetterbox() const;

  // Times every frame from now on (FrameTimeRecorder.h); none stops it.
  void RecordFrameTimes(std::unique_ptr<FrameTimeRecorder> recorder);

  // Called after the built-in work of a phase, every frame, in the order added.
  void AddFrameHook(FramePhase phase, std::function<void()> hook);
  // Told at the end of every frame what its phases cost (the frame-time
  // log); none: frames are not timed.
  void SetFrameTimingSink(std::function<void(const FrameTiming&)> sink) {
    timingSink_ = std::move(sink);
  }

  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // The game stopped on its error screen (content it cannot use): the run
  // goes on showing the message, and the executable ends with its own status.
  void ReportStoppedOnError() { stoppedOnError_ = true; }
  // Also true when the boot scene could not be loaded (the engine's own screen).
  bool StoppedOnError() const;

 private:
  void RunHooks(FramePhase phase);
  void UpdateLetterbox();
  // This frame's picture as a draw list, the bars with `bars`; true when the
  // camera clears the screen first.
  bool BuildFrame(DrawList& list, bool bars);
  // Draws the frame; `force` draws even when it would look the same as the
  // last. True when it drew.
  bool Render(bool force);
  // The current picture as a texture, for a transition's overlay.
  std::shared_ptr<const Texture> CapturePicture();

  // Every service, in one place so this header names them only; see the .cpp.
  struct Services;
  std::unique_ptr<Services> services_;
  std::string streamingAssets_;
  std::string resources_;
  // Weak: its object may be destroyed like any other.
  Handle<ScreenTransition> transition_;

  Platform* platform_ = nullptr;
  bool renderEveryFrame_ = false;
  // What was last shown, so an unchanged window frame is not drawn again.
  bool shownValid_ = false;
  int shownWidth_ = 0;
  int shownHeight_ = 0;
  bool lastFrameChanged_ = true;
  // Set by Run for a frame begun early for a load's result: it draws nothing.
  bool drawDeferred_ = false;
  std::int64_t framesDrawn_ = 0;
  double lastTouchAt_ = 0;
  double frameRate_ = 60;
  // How long the next frame may count: more than a stall may, by what the
  // window loop chose to sleep, so game time keeps up with the wall clock.
  double frameStepLimit_ = 0;
  double virtualRealTime_ = 0;
  bool quitRequested_ = false;
  bool stoppedOnError_ = false;
  std::array<std::vector<std::function<void()>>, kFramePhaseCount> hooks_;
  std::function<void(const FrameTiming&)> timingSink_;
  double renderDrawSeconds_ = 0;  // this frame's, for the timing sink
  double renderPresentSeconds_ = 0;
  std::unique_ptr<FrameTimeRecorder> frameTimes_;
};

}  // namespace engine
