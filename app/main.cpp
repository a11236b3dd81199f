// wordworks: the game's executable. Parses the command line, opens the window
// (or the off-screen surface with --headless), sets up the log and runs the
// frame loop until the player quits or until --run-for has passed.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EngineDemo.h"
#include "autoplay/Bot.h"
#include "core/GameComponents.h"
#include "core/SplashScript.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/app/PlatformPaths.h"
#include "engine/app/SdlWindowPlatform.h"
#include "engine/base/FileLogSink.h"
#include "engine/base/StderrLogSink.h"
#include "engine/input/Input.h"
#include "engine/io/FolderLock.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "game/FrameworkComponents.h"
#include "minigames/MiniGameComponents.h"
#include "play/PlayDriver.h"
#include "play/Script.h"
#include "play/ScriptRunner.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "scenes/SceneComponents.h"
#include "soundcues/SoundCues.h"

namespace {

// The exit status of a run that stopped on the game's error screen (broken or
// missing content); 1 and 2 and the play scripts' 3 to 7 are listed in the README.
constexpr int kStoppedOnErrorStatus = 8;
// The exit status of an --autoplay run whose bot got stuck (or whose game
// quit before the course was done).
constexpr int kBotStuckStatus = 9;
// The exit status of a game started on a data folder another game is using.
constexpr int kDataFolderInUseStatus = 10;
// In the data folder; held while a game runs, so a second one on the folder cannot
// write back the older record it loaded over the first one's progress.
constexpr const char* kDataFolderLockName = "wordworks.lock";

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!cl) {
    std::fprintf(stderr, "wordworks: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
    return 2;
  }
  if (cl->help) {
    std::printf("%s", CommandLine::Usage().c_str());
    return 0;
  }

  // A script is read and checked before any window opens.
  std::optional<std::vector<ScriptCommand>> script;
  if (!cl->script.empty()) {
    script = Script::Load(cl->script, error);
    if (!script) {
      std::fprintf(stderr, "wordworks: %s\n", error.c_str());
      return static_cast<int>(ScriptResult::Unreadable);
    }
  }

  // One game per data folder, decided before any window opens.
  std::optional<engine::FolderLock> folderLock;
  if (!cl->demo) {
    if (!cl->dataDir.empty()) UserDataManager::SetDataFolder(cl->dataDir);
    const std::string folder = UserDataManager::DataFolder();
    folderLock.emplace(folder, kDataFolderLockName);
    if (folderLock->Result() == engine::FolderLock::Outcome::kHeldElsewhere) {
      std::fprintf(stderr,
                   "wordworks: another WordWorks game is already using the data folder %s; "
                   "only one game at a time can keep its progress there (close the other one, "
                   "or give this one another --data-dir)\n",
                   std::filesystem::absolute(folder).lexically_normal().string().c_str());
      return kDataFolderInUseStatus;
    }
  }

  engine::ApplicationOptions options;
  options.seed = cl->seed;
  options.streamingAssets = cl->content;
  options.virtualClock = cl->headless;
  options.headlessAudio = cl->headless;
  auto app = std::make_unique<engine::Application>(options);
  app->GetLog().AddSink(std::make_shared<engine::StderrLogSink>());
  if (!cl->logFile.empty()) {
    auto file = std::make_shared<engine::FileLogSink>(cl->logFile);
    if (!file->IsOpen()) {
      std::fprintf(stderr, "wordworks: cannot write the log file \"%s\"\n", cl->logFile.c_str());
      return 2;
    }
    app->GetLog().AddSink(file);
  }

  // A folder that cannot hold the lock cannot hold saves either: the game says so on
  // screen at the first save and plays on.
  if (folderLock && !folderLock->Held())
    app->GetLog().Warning("The data folder cannot be locked for this game: " + folderLock->Error());

  std::unique_ptr<engine::Platform> platform;
  if (cl->headless) {
    auto headless = std::make_unique<engine::HeadlessPlatform>();
    if (!headless->IsReady()) {
      std::fprintf(stderr, "wordworks: cannot make the off-screen picture (out of memory?)\n");
      return 1;
    }
    platform = std::move(headless);
  } else {
    engine::WindowOptions window;
    window.fullscreen = cl->fullscreen;
    if (cl->window) {
      window.width = cl->window->width;
      window.height = cl->window->height;
    }
    auto sdl = std::make_unique<engine::SdlWindowPlatform>(window, error);
    if (!sdl->IsReady()) {
      std::fprintf(stderr, "wordworks: %s\n(run with --headless where there is no screen)\n",
                   error.c_str());
      return 1;
    }
    platform = std::move(sdl);
  }
  app->AttachPlatform(platform.get());
  GameRuntime::Attach(app.get());
  // Before the first scene, so the script's waits see every log line.
  std::unique_ptr<PlayDriver> driver;
  if (script || cl->autoplay) driver = std::make_unique<PlayDriver>(*app, !cl->headless);
  if (cl->demo) {
    EngineDemo::Build(*app, engine::PlatformPaths::ExecutableFolder() + "resources");
    // The device's back key (Escape on a desktop) leaves the demo.
    app->AddFrameHook(engine::FramePhase::Input, [&a = *app] {
      if (a.GetInput().KeyReleasedThisFrame(engine::Key::Escape)) a.RequestQuit();
    });
  } else {
    // The game: its components, where progress is kept, and the boot scene.
    RegisterGameComponents(app->GetComponents());
    RegisterFrameworkComponents(app->GetComponents());
    RegisterSceneComponents(app->GetComponents());
    Tessel::Animation::Runtime::RegisterSoundCues(app->GetStateBehaviours());
    RegisterMiniGameComponents(app->GetComponents(), app->GetStateBehaviours());
    // Again: attaching the runtime above started its state afresh.
    if (!cl->dataDir.empty()) UserDataManager::SetDataFolder(cl->dataDir);
    SplashScript::SetBookIdOverride(cl->book);
    app->GetScenes().SetBootScene("Scenes/Splash");
    app->GetScenes().LoadScene(0);
  }

  int status = 0;
  if (script) {
    status = static_cast<int>(ScriptRunner(*driver).Run(*script, cl->script));
  } else if (cl->autoplay) {
    BotOptions bot;
    bot.accuracy = cl->accuracy;
    bot.seed = cl->seed;
    bot.courses = cl->courses;
    Bot player(*driver, bot);
    const Bot::Result result = player.Run();
    std::printf("%s\n", player.SummaryText().c_str());
    if (result != Bot::Result::Done) {
      std::fprintf(stderr, "wordworks: autoplay: %s\n", player.Failure().c_str());
      status = result == Bot::Result::StoppedOnError ? kStoppedOnErrorStatus : kBotStuckStatus;
    }
  } else if (cl->headless) {
    app->Advance(cl->runFor.value_or(3.0));
  } else {
    app->Run(cl->runFor);
  }

  if (!cl->screenshot.empty()) {
    if (app->Screenshot(cl->screenshot, error)) {
      app->GetLog().Info("Screenshot written to " + cl->screenshot);
    } else {
      app->GetLog().Error("Screenshot failed: " + error);
      if (status == 0) status = 1;
    }
  }
  // Scripts and CI must tell a game that never started from one that did.
  if (status == 0 && app->StoppedOnError()) status = kStoppedOnErrorStatus;
  app->GetLog().Info("Quit after " + std::to_string(app->GetClock().FrameCount()) + " frames");
  driver.reset();
  app.reset();  // the world goes before the platform it draws on
  GameRuntime::Attach(nullptr);
  return status;
}
