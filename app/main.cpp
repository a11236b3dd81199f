// wordworks: the game's executable. Parses the command line, opens the window
// (or the off-screen surface with --headless), sets up the log and runs the
// frame loop until the player quits or until --run-for has passed.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BookInstaller.h"
#include "app/CommandLine.h"
#include "app/EngineDemo.h"
#include "app/InstallLayout.h"
#include "app/ReportCommand.h"
#include "app/UserConfig.h"
#include "assets/AssetLoadingManager.h"
#include "assets/BookShelf.h"
#include "autoplay/Bot.h"
#include "core/GameComponents.h"
#include "core/SplashScript.h"
#include "engine/app/Application.h"
#include "engine/app/FrameTimeRecorder.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/app/PlatformPaths.h"
#include "engine/app/ScreenTransition.h"
#include "engine/app/SdlWindowPlatform.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/FileLogSink.h"
#include "engine/base/HeapPolicy.h"
#include "engine/base/StderrLogSink.h"
#include "engine/base/Text.h"
#include "engine/input/Input.h"
#include "engine/io/FolderLock.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "game/FrameworkComponents.h"
#include "minigames/MiniGameComponents.h"
#include "play/PlayDriver.h"
#include "play/Script.h"
#include "play/ScriptRunner.h"
#include "profiles/ProfileList.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "scenes/IntroScript.h"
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

// --list-books: each copy of each book, the one played first.
void ListBooks(const BookShelf& shelf) {
  const std::vector<BookShelf::Book> books = shelf.Books();
  if (books.empty()) std::printf("No book is installed.\n");
  std::string previous;
  for (const BookShelf::Book& book : books) {
    const bool hidden = engine::ToLowerAscii(book.id) == previous;
    previous = engine::ToLowerAscii(book.id);
    std::string about = book.title.empty() ? std::string() : "\"" + book.title + "\"";
    if (!book.version.empty()) about += ", version " + book.version;
    std::printf("%-16s %-10s %-32s %s%s\n", book.id.c_str(),
                std::string(BookShelf::PlaceName(book.place)).c_str(), about.c_str(),
                book.folder.c_str(), hidden ? "  (not played: the copy above is)" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  engine::HeapPolicy::ReturnLargeBlocksToTheSystem();
  std::string error;
  // `wordworks report ...` writes the grown-up's page and ends; no window opens.
  if (argc > 1 && std::string(argv[1]) == ReportCommand::kName) {
    const auto report =
        ReportCommand::Parse(std::vector<std::string>(argv + 2, argv + argc), error);
    if (!report) {
      std::fprintf(stderr, "wordworks: %s\n%s", error.c_str(), ReportCommand::Usage().c_str());
      return ReportCommand::kUsage;
    }
    if (report->help) {
      std::printf("%s", ReportCommand::Usage().c_str());
      return 0;
    }
    return ReportCommand::Run(*report,
                              InstallLayout::Around(engine::PlatformPaths::ExecutableFolder()),
                              std::cout, std::cerr);
  }
  const auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!cl) {
    std::fprintf(stderr, "wordworks: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
    return 2;
  }
  if (cl->help) {
    std::printf("%s", CommandLine::Usage().c_str());
    return 0;
  }
  if (cl->version) {
    std::printf("%s", CommandLine::VersionText().c_str());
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

  const InstallLayout layout = InstallLayout::Around(engine::PlatformPaths::ExecutableFolder());
  const std::string builtIn = cl->content.empty() ? layout.streamingAssets : cl->content;
  // Computed before any application exists: installing and listing open no window.
  const std::string dataFolder = cl->dataDir.empty() ? UserDataManager::DataFolder() : cl->dataDir;
  const std::string userBooks =
      dataFolder.empty() ? std::string() : dataFolder + "/" + std::string(BookShelf::kBooksFolder);
  if (cl->listBooks) {
    ListBooks(BookShelf(userBooks, layout.systemBooks, builtIn));
    return 0;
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

  // --profile: the child, found or made, while this game holds the folder.
  std::string profileId = ProfileList::kFirstId;
  if (!cl->demo && !cl->profile.empty()) {
    const std::string folder = UserDataManager::DataFolder();
    std::string problem;
    ProfileList profiles = ProfileList::Read(folder, problem);
    if (!problem.empty()) std::fprintf(stderr, "wordworks: %s\n", problem.c_str());
    bool changed = false;
    const auto id = profiles.IdForName(cl->profile, changed);
    if (!id) {
      std::fprintf(stderr,
                   "wordworks: --profile %s: this installation has %zu children already, the "
                   "most it keeps; remove one in the grown-ups' corner first\n",
                   cl->profile.c_str(), ProfileList::kMaxProfiles);
      return 2;
    }
    if (changed && !profiles.Save(folder, problem))
      std::fprintf(stderr, "wordworks: the list of children cannot be written: %s\n",
                   problem.c_str());
    profileId = *id;
  }

  // A book goes in while no game plays from this data folder (the lock above).
  if (!cl->installBook.empty()) {
    if (userBooks.empty()) {
      std::fprintf(stderr,
                   "wordworks: this system offers no per-user data folder; "
                   "name one with --data-dir\n");
      return BookInstaller::kRefused;
    }
    BookInstaller::Options install;
    install.file = cl->installBook;
    install.booksFolder = userBooks;
    install.streamingAssets = builtIn;
    install.resources = layout.resources;
    return BookInstaller::Install(install, std::cout, std::cerr);
  }

  // The grown-up's settings for this user; the command line adds to them.
  std::vector<std::string> configProblems;
  const UserConfig config = UserConfig::Read(UserConfig::DefaultPath(), configProblems);
  // A kiosk is a window; a headless run (a test, a script) never becomes one.
  const bool kiosk = cl->kiosk || (config.kiosk && !cl->headless);

  engine::ApplicationOptions options;
  options.seed = cl->seed;
  options.streamingAssets = builtIn;
  options.resources = layout.resources;
  options.virtualClock = cl->headless;
  options.headlessAudio = cl->headless;
  // The sinks come first: the sound device's start is logged while the
  // application is made, and "no sound" must have its reason in the log.
  options.logSinks.push_back(std::make_shared<engine::StderrLogSink>());
  if (!cl->logFile.empty()) {
    auto file = std::make_shared<engine::FileLogSink>(cl->logFile);
    if (!file->IsOpen()) {
      std::fprintf(stderr, "wordworks: cannot write the log file \"%s\"\n", cl->logFile.c_str());
      return 2;
    }
    options.logSinks.push_back(file);
  }
  auto app = std::make_unique<engine::Application>(options);
  if (!cl->frameTimes.empty()) {
    auto recorder = engine::FrameTimeRecorder::Open(cl->frameTimes, error);
    if (!recorder) {
      std::fprintf(stderr, "wordworks: %s\n", error.c_str());
      return 2;
    }
    app->RecordFrameTimes(std::move(recorder));
  }
  for (const std::string& problem : configProblems) app->GetLog().Warning("Settings: " + problem);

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
    window.fullscreen = cl->fullscreen || kiosk;
    window.kiosk = kiosk;
    window.iconFile = layout.resources + "/Art/AppIcon.png";
    if (kiosk) app->GetLog().Info("Kiosk mode: full screen, no key or close request quits");
    if (cl->window && !kiosk) {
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
  // A window without sound is a puzzle for the grown-up; the log says why.
  if (!cl->headless && !cl->demo && app->GetAudioDevice().IsNull())
    GameRuntime::Notices().Post(
        "no-sound",
        "No sound: the game found no sound device and plays silently. Check that speakers or "
        "headphones are connected and switched on, then start the game again.");
  // Before the first scene, so the script's waits see every log line.
  std::unique_ptr<PlayDriver> driver;
  if (script || cl->autoplay) driver = std::make_unique<PlayDriver>(*app, !cl->headless);
  if (cl->demo) {
    EngineDemo::Build(*app, layout.resources);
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
    UserDataManager::SetProfile(profileId);
    GameRuntime::State().profileGiven = !cl->profile.empty();
    GameRuntime::State().paceForThisRun = cl->pace;
    AssetLoadingManager::SetBookPlaces(userBooks, layout.systemBooks);
    SplashScript::SetBookIdOverride(cl->book);
    app->GetScenes().SetBootScene("Scenes/Splash");
    app->GetScenes().LoadScene(0);
  }
  // The cold-start benchmark's mark: after this frame is shown the child's tap
  // on the enter button counts, so the run ends here.
  bool interactive = false;
  if (cl->exitWhenInteractive)
    app->AddFrameHook(engine::FramePhase::Render, [&a = *app, &interactive] {
      if (interactive || a.StoppedOnError()) return a.RequestQuit();
      const IntroScript* intro = a.GetWorld().FindFirst<IntroScript>(false);
      if (!intro || !intro->EnterTakesTaps() || a.GetTransition().IsRunning()) return;
      interactive = true;
      char pause[32];
      std::snprintf(pause, sizeof pause, "%.3f", intro->PauseBeforeEnter());
      a.GetLog().Info("Interactive: the enter button takes a tap (frame " +
                      std::to_string(a.GetClock().FrameCount()) + "; the intro's own pauses " +
                      pause + " s)");
      a.RequestQuit();
    });

  int status = 0;
  if (script) {
    status = static_cast<int>(ScriptRunner(*driver).Run(*script, cl->script));
  } else if (cl->autoplay) {
    BotOptions bot;
    bot.accuracy = cl->accuracy;
    bot.seed = cl->seed;
    bot.courses = cl->courses;
    bot.thinkMin = cl->thinkMin;
    bot.thinkMax = cl->thinkMax;
    Bot player(*driver, bot);
    const Bot::Result result = player.Run();
    std::printf("%s\n", player.SummaryText().c_str());
    if (result != Bot::Result::Done) {
      std::fprintf(stderr, "wordworks: autoplay: %s\n", player.Failure().c_str());
      status = result == Bot::Result::StoppedOnError ? kStoppedOnErrorStatus : kBotStuckStatus;
    }
  } else if (cl->headless) {
    // Waiting for the intro takes longer than the 3 s a plain headless run plays.
    app->Advance(cl->runFor.value_or(cl->exitWhenInteractive ? 60.0 : 3.0));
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
  if (cl->exitWhenInteractive && !interactive && status == 0) {
    app->GetLog().Error("The intro's enter button never took a tap in this run");
    status = 1;
  }
  app->GetLog().Info("Quit after " + std::to_string(app->GetClock().FrameCount()) + " frames");
  driver.reset();
  app.reset();  // the world goes before the platform it draws on
  GameRuntime::Attach(nullptr);
  return status;
}
