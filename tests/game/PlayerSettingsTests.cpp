// A child's own settings beside the save file: player.conf keeps every line
// it does not know when it is written again, a bad or missing file is the
// defaults with a log line, and the pace read with the record is the one in
// force unless the run chose its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/io/FileOps.h"
#include "profiles/ProfileList.h"
#include "progress/PlayerSettings.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "runtime/Pace.h"

namespace {

namespace fs = std::filesystem;

// The tests check a child's settings at two levels. The first group parses text in memory through
// Parsed, whose folder shows up in the problem messages, and looks at the text, values and
// problems that come back. The second group works in a real temporary folder with a captured log:
// a test writes player.conf, calls Load, then checks the pace in force, the log lines and the
// bytes left on disk. Whatever should shape the load (the file, the profile, the run's own pace, a
// read fault) has to be set before Load is called.
PlayerSettings Parsed(const std::string& text, std::vector<std::string>& problems) {
  return PlayerSettings::Parse("/kids/1", text, problems);
}

// ------------------------------------------------------------------ the file's lines

TEST(PlayerSettingsFile, EveryLineItDoesNotKnowIsWrittenBackAsItWas) {
  // One line of each awkward kind: a comment, a value with a comment behind it, an empty line, a
  // line without "=", and a line with no spaces that ends in CR LF. Parsing and formatting afresh
  // would lose some of these.
  const std::string text =
      "# Mia's settings\n"
      "music_volume = 70\n"
      "pace = book   # the teacher's choice\n"
      "\n"
      "this line reads as nothing\n"
      "daily_minutes=20\r\n";
  std::vector<std::string> problems;
  PlayerSettings settings = Parsed(text, problems);
  EXPECT_EQ(settings.Text(), text);
  ASSERT_EQ(problems.size(), 1u);
  // Lines count from one, and the comment and the empty line count too, which makes the bad line
  // number 5. Neither of those two is a problem itself.
  EXPECT_EQ(problems[0],
            "/kids/1/player.conf:5: \"this line reads as nothing\" is not \"key = value\"; "
            "kept as it is and left out");

  // A changed key has its whole line rewritten, so the comment behind the pace goes with it. A key
  // the file does not have yet is added at the end.
  settings.SetPace(Pace::Untimed);
  ASSERT_TRUE(settings.SetValue("voice_volume", "90"));
  EXPECT_EQ(settings.Text(),
            "# Mia's settings\n"
            "music_volume = 70\n"
            "pace = untimed\n"
            "\n"
            "this line reads as nothing\n"
            "daily_minutes=20\r\n"
            "voice_volume = 90\n");
  EXPECT_EQ(settings.Value("music_volume"), "70");
  // The value comes without the CR, although Text() still keeps it on the line.
  EXPECT_EQ(settings.Value("daily_minutes"), "20");
  EXPECT_EQ(settings.Value("nothing"), std::nullopt);
}

TEST(PlayerSettingsFile, TheLastLineOfAKeyCountsAndSettingItChangesEveryOne) {
  std::vector<std::string> problems;
  PlayerSettings settings = Parsed("pace = book\npace = untimed\n", problems);
  EXPECT_EQ(settings.GetPace(), Pace::Untimed);
  // Both lines must change. If just one did, the file would hold two different paces and the
  // answer would hang on which line is read.
  settings.SetPace(Pace::Book);
  EXPECT_EQ(settings.Text(), "pace = book\npace = book\n");
}

TEST(PlayerSettingsFile, AValueThatWouldNotReadBackIsRefusedAndChangesNothing) {
  struct Case {
    const char* key;
    const char* value;
  };
  // Each pair would break the line format or come back different: an empty key, a key holding "="
  // or "#", a value whose " # x" would read as a comment, spaces at an edge that would be trimmed,
  // and line ends or tabs.
  const Case refused[] = {{"", "1"},         {"a=b", "1"},         {"pace", "book # x"},
                          {"pace", " book"}, {"pace", "book\n"},   {"volume", "7\r"},
                          {"vol ume ", "7"}, {"name", "Mia\tLou"}, {"a#b", "1"}};
  for (const Case& c : refused) {
    std::vector<std::string> problems;
    // Fresh settings for each case, so one that slipped through could not spoil the next.
    PlayerSettings settings = Parsed("pace = adaptive\n", problems);
    EXPECT_FALSE(settings.SetValue(c.key, c.value)) << '"' << c.key << "\" = \"" << c.value << '"';
    EXPECT_EQ(settings.Text(), "pace = adaptive\n");
  }
  std::vector<std::string> problems;
  PlayerSettings settings = Parsed("", problems);
  // A plain space inside a value is allowed, unlike the tab in the refused list.
  EXPECT_TRUE(settings.SetValue("name", "Mia Lou"));
  EXPECT_EQ(settings.Value("name"), "Mia Lou");
}

TEST(PlayerSettingsFile, ThePaceIsReadInAnyCaseAndAnythingElseIsANewPlayersWithAProblem) {
  struct Case {
    const char* text;
    Pace pace;
    bool problem;
  };
  // A missing pace is normal and gives no problem, but a pace line with an empty or unknown value
  // does.
  const Case cases[] = {
      {"", kNewPlayerPace, false},
      {"music_volume = 3\n", kNewPlayerPace, false},
      {"pace = book\n", Pace::Book, false},
      {"  pace=untimed  \n", Pace::Untimed, false},
      {"pace = Untimed\n", Pace::Untimed, false},
      {"pace = ADAPTIVE\n", Pace::Adaptive, false},
      {"pace = fast\n", kNewPlayerPace, true},
      {"pace =\n", kNewPlayerPace, true},
      {"pace = book untimed\n", kNewPlayerPace, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const PlayerSettings settings = Parsed(c.text, problems);
    // Parse and GetPace add to the same list, so the count covers both: "pace = fast" must give
    // one problem in total, not one from each.
    EXPECT_EQ(settings.GetPace(&problems), c.pace) << c.text;
    EXPECT_EQ(problems.size(), c.problem ? 1u : 0u) << c.text;
  }
  // The table compares with the constant and would pass whatever it was; this pins its value.
  EXPECT_EQ(kNewPlayerPace, Pace::Adaptive);
}

// ------------------------------------------------------------------ on disk, with the record

struct PlayerSettingsTest : ::testing::Test {
  // The process id and the test name keep tests that run side by side apart, and the first
  // remove_all clears what an earlier run with the same id may have left. The data folder lies one
  // level down, so removing root also takes anything made beside it.
  PlayerSettingsTest() {
    app.GetLog().AddSink(log);
    GameRuntime::Attach(&app);
    app.GetWorld().CreateScene("Boot");
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root = fs::temp_directory_path() / ("ww_playerconf_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(root);
    folder = root / "data";
    fs::create_directories(folder);
    UserDataManager::SetDataFolder(folder.string());
  }
  // The fault hook is global and would reach into the next test if it stayed. The runtime is
  // detached here because app is destroyed only after this body has run.
  ~PlayerSettingsTest() override {
    engine::fileops::SetFaultHook({});
    GameRuntime::Attach(nullptr);
    // With an error code remove_all reports a failure instead of throwing, which would end the
    // program from a destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // The second callback makes a new record, as the folder starts without one. The tests look at
  // the results right after this call without running a frame, so loading has to be finished when
  // it returns.
  void Load() {
    UserDataManager::LoadUserData(
        "kx1", [] {}, [] { UserDataManager::CreateNewUserData("kx1", 10, 11); });
  }
  void WriteConf(const std::string& text) const {
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete before Load reads it.
    std::ofstream(folder / PlayerSettings::kFileName, std::ios::binary) << text;
  }
  // A missing file gives an empty string here, so a test for its absence must use fs::exists.
  std::string Conf() const {
    std::ifstream in(folder / PlayerSettings::kFileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Matches the level and the whole message, anywhere in the log so far.
  bool Logged(engine::LogLevel level, const std::string& message) const {
    for (const auto& entry : log->Entries())
      if (entry.level == level && entry.message == message) return true;
    return false;
  }
  std::string ConfPath() const { return (folder / PlayerSettings::kFileName).string(); }

  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::Application app;
  fs::path root;
  fs::path folder;
};

TEST_F(PlayerSettingsTest, LoadingTheRecordMakesTheChildsPaceTheOneInForce) {
  WriteConf("music_volume = 70\npace = untimed\n");
  Load();
  EXPECT_EQ(GameRuntime::CurrentPace(), Pace::Untimed);
  EXPECT_TRUE(Logged(engine::LogLevel::Info, "Pace untimed (from " + ConfPath() + ")"));
  EXPECT_EQ(UserDataManager::PlayerFolder(), folder.string());
}

TEST_F(PlayerSettingsTest, EachChildHasTheirOwnFileInTheirOwnFolder) {
  WriteConf("pace = book\n");
  const fs::path second = fs::path(ProfileList::FolderOf(folder.string(), "2"));
  fs::create_directories(second);
  std::ofstream(second / PlayerSettings::kFileName) << "pace = untimed\n";
  UserDataManager::SetProfile("2");
  Load();
  EXPECT_EQ(UserDataManager::PlayerFolder(), second.string());
  EXPECT_EQ(GameRuntime::CurrentPace(), Pace::Untimed);
  // Going back shows that the first child's file still says book after the second child's was
  // loaded.
  UserDataManager::SetProfile("1");
  Load();
  EXPECT_EQ(GameRuntime::CurrentPace(), Pace::Book);
}

TEST_F(PlayerSettingsTest, WithoutTheFileANewPlayerIsAdaptiveAndNothingIsWritten) {
  // Starts from another pace, so that adaptive afterwards can only come from the load.
  GameRuntime::State().pace = Pace::Book;
  Load();
  EXPECT_EQ(GameRuntime::CurrentPace(), Pace::Adaptive);
  EXPECT_TRUE(
      Logged(engine::LogLevel::Info, "Pace adaptive (a new player's, no " + ConfPath() + ")"));
  EXPECT_FALSE(fs::exists(folder / PlayerSettings::kFileName));
}

TEST_F(PlayerSettingsTest, ABadPaceIsLoggedAndTheFileIsLeftAsItWas) {
  WriteConf("pace = speedy\n");
  Load();
  EXPECT_EQ(GameRuntime::CurrentPace(), kNewPlayerPace);
  EXPECT_TRUE(Logged(engine::LogLevel::Warning,
                     ConfPath() + ": pace is book, adaptive or untimed, not \"speedy\"; a new "
                                  "player's pace (adaptive) is used"));
  EXPECT_EQ(Conf(), "pace = speedy\n");
}

TEST_F(PlayerSettingsTest, TheRunsOwnPaceWinsAndTheChildsStaysInTheFile) {
  WriteConf("pace = book\n");
  // Set before Load, which still reads the child's file: the log line names both paces.
  GameRuntime::State().paceForThisRun = Pace::Untimed;
  Load();
  EXPECT_EQ(GameRuntime::CurrentPace(), Pace::Untimed);
  EXPECT_TRUE(Logged(engine::LogLevel::Info,
                     "Pace untimed for this run (the child's own is "
                     "book, from " +
                         ConfPath() + ")"));
  EXPECT_EQ(Conf(), "pace = book\n");
}

TEST_F(PlayerSettingsTest, KeepingAPaceRewritesOnlyItsLineAndMakesItCurrent) {
  WriteConf("# for Mia\nvoice_volume = 40\npace = book\nnew_key_of_a_later_game = x y z\n");
  Load();
  ASSERT_EQ(GameRuntime::CurrentPace(), Pace::Book);
  std::string error;
  ASSERT_TRUE(UserDataManager::KeepPace(Pace::Untimed, error)) << error;
  EXPECT_EQ(GameRuntime::CurrentPace(), Pace::Untimed);
  EXPECT_EQ(Conf(),
            "# for Mia\nvoice_volume = 40\npace = untimed\nnew_key_of_a_later_game = x y z\n");
  // No temporary file is left beside it.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(PlayerSettingsTest, AFileThatCannotBeReadIsTheDefaultsAndIsNeverReplaced) {
  WriteConf("pace = untimed\nmusic_volume = 10\n");
  const fs::path conf = folder / PlayerSettings::kFileName;
  // Returning true makes the operation fail with the given error. Just reads of player.conf fail,
  // so the record itself still loads.
  engine::fileops::SetFaultHook(
      [conf](engine::fileops::Operation operation, const std::string& target, std::string& error) {
        if (operation != engine::fileops::Operation::kRead || fs::path(target) != conf)
          return false;
        error = "cannot open '" + target + "': Permission denied";
        return true;
      });
  Load();
  EXPECT_EQ(GameRuntime::CurrentPace(), kNewPlayerPace);
  std::string error;
  // Writing now would start from defaults and lose the music_volume line that could not be read.
  EXPECT_FALSE(UserDataManager::KeepPace(Pace::Book, error));
  EXPECT_EQ(error, ConfPath() + " could not be read, so it is not replaced");
  // Chosen all the same for this run.
  EXPECT_EQ(GameRuntime::CurrentPace(), Pace::Book);
  engine::fileops::SetFaultHook({});
  EXPECT_EQ(Conf(), "pace = untimed\nmusic_volume = 10\n");
}

TEST_F(PlayerSettingsTest, AFailedWriteLeavesTheOldFileWhole) {
  WriteConf("pace = book\nmusic_volume = 10\n");
  Load();
  // Set after Load, so that it strikes the write made by KeepPace and nothing done while loading.
  // It fails writes to any path, a temporary file included.
  engine::fileops::SetFaultHook(
      [](engine::fileops::Operation operation, const std::string&, std::string& error) {
        if (operation != engine::fileops::Operation::kWrite) return false;
        error = "No space left on device";
        return true;
      });
  std::string error;
  EXPECT_FALSE(UserDataManager::KeepPace(Pace::Untimed, error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  engine::fileops::SetFaultHook({});
  EXPECT_EQ(Conf(), "pace = book\nmusic_volume = 10\n");
}

}  // namespace
