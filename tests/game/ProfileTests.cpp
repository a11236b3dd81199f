// The children of one installation: their list file (kept through damage and
// renames, ids never reused), each child's settings file beside the save file,
// and where each child's progress goes — the first child's exactly where a
// single player's always was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "profiles/ProfileList.h"
#include "progress/ChildSettings.h"
#include "progress/PlayerSettings.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;

// Each instance owns one fresh directory under the system's temp folder and deletes it when it
// goes out of scope. The process id keeps test processes running side by side apart, the counter
// keeps two folders in one process apart. Pass it by reference, as Options does: a copy would
// delete the directory with its own end.
struct Folder {
  Folder() {
    static int counter = 0;
    path = fs::temp_directory_path() /
           ("ww_profiles_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A directory left by an earlier process with the same id would bring its files into this
    // test. Removing a path that does not exist is no error.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    // The overload with an error code does not report a failed delete by throwing; an exception
    // leaving a destructor would end the whole test run.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string str() const { return path.string(); }
  fs::path path;
};

// Makes the parent folders too, so a save under profiles/2 can be laid down before the game has
// run. Binary mode keeps save bytes and line ends exactly as given.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened reads as an empty string, not as a failure.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps the list's own order, so comparing the result checks the order of the children as well as
// who is there.
std::vector<std::string> Ids(const ProfileList& list) {
  std::vector<std::string> ids;
  for (const Profile& p : list.All()) ids.push_back(p.id);
  return ids;
}

// ------------------------------------------------------------------ the list

TEST(ProfileList, WithoutAFileThereIsOneUnnamedFirstChild) {
  Folder folder;
  std::string problem;
  const ProfileList list = ProfileList::Read(folder.str(), problem);
  // A missing list file is the normal state of a new installation, so it must not be reported as
  // damage.
  EXPECT_EQ(problem, "");
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.All()[0], (Profile{"1", "", 0}));
  EXPECT_EQ(ProfileList::ShownName(list.All()[0]), "Child 1");
  EXPECT_FALSE(fs::exists(folder.path / ProfileList::kFileName)) << "reading writes nothing";
}

TEST(ProfileList, ChildrenComeBackAsSavedAndIdsAreNeverReused) {
  Folder folder;
  ProfileList list;
  // A list made from nothing already holds child 1, which is why this works before anything is
  // added.
  ASSERT_TRUE(list.Rename("1", "Anna"));
  const auto zoe = list.Add("Zoë", 5);
  const auto ben = list.Add("Ben", 2);
  ASSERT_TRUE(zoe && ben);
  EXPECT_EQ(*zoe, "2");
  EXPECT_EQ(*ben, "3");
  // Ben has the highest id, which is the case that matters: counting on from the highest id left,
  // 2, would hand out 3 again. The saved file therefore has to carry the next id itself, and the
  // reread list gives 4.
  ASSERT_TRUE(list.Remove("3"));
  ASSERT_TRUE(list.Rename("2", "Zoe"));
  std::string why;
  ASSERT_TRUE(list.Save(folder.str(), why)) << why;

  std::string problem;
  ProfileList read = ProfileList::Read(folder.str(), problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(read.All(), list.All());
  // A child added after Ben was removed does not take his id (nor his files).
  const auto next = read.Add("Cleo", 1);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, "4");
  // A successful save leaves no temporary file beside the list.
  EXPECT_FALSE(fs::exists(folder.path / (std::string(ProfileList::kFileName) + ".tmp")));
}

TEST(ProfileList, KeepsAtMostEightAndTheFirstCannotGo) {
  ProfileList list;
  // Seven children join the first one, which makes eight. The remainder gives robots 2 to 7 and
  // then 0 for the last child.
  for (int i = 2; i <= 8; ++i) EXPECT_TRUE(list.Add("Child" + std::to_string(i), i % 8));
  EXPECT_EQ(list.Count(), ProfileList::kMaxProfiles);
  EXPECT_FALSE(list.Add("Ninth", 0));
  EXPECT_FALSE(list.Remove("1"));
  EXPECT_FALSE(list.Remove("99"));
  EXPECT_EQ(list.Count(), ProfileList::kMaxProfiles);
}

// Sixteen letters pass and seventeen do not. Spaces are refused only at the ends, and control
// characters anywhere. IsName, Add and Rename have to agree on every case.
TEST(ProfileList, NamesAreShortPrintableAndTrimmed) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The zero-byte name is built with an explicit length of 3; without it the string would end at
  // the zero and be the valid name "A".
  for (const Case& c : std::vector<Case>{{"Anna", true},
                                         {"Anna Lou", true},
                                         {"Zoë", true},
                                         {"ABCDEFGHIJKLMNOP", true},
                                         {"ABCDEFGHIJKLMNOPQ", false},
                                         {"", false},
                                         {" Anna", false},
                                         {"Anna ", false},
                                         {"An\nna", false},
                                         {std::string("A\0B", 3), false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProfileList::IsName(c.name), c.ok);
    // A fresh list for each case, so names and places taken by earlier cases cannot decide the
    // result.
    ProfileList list;
    EXPECT_EQ(list.Add(c.name, 0).has_value(), c.ok);
    EXPECT_EQ(list.Rename("1", c.name), c.ok);
  }
}

TEST(ProfileList, AChildsFilesAreInItsOwnFolderAndTheFirstsInTheDataFolder) {
  EXPECT_EQ(ProfileList::FolderOf("/d", "1"), "/d");
  EXPECT_EQ(ProfileList::FolderOf("/d", "2"), "/d/profiles/2");
  EXPECT_EQ(ProfileList::FolderOf("/d", "12"), "/d/profiles/12");
  EXPECT_EQ(ProfileList::FolderOf("", "2"), "") << "no data folder is no folder, not /profiles/2";
  // Whatever the file says, an id never names a path outside the child folders.
  for (const char* bad : {"../x", "", "01", "2/..", "a", "-3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ProfileList::IsId(bad));
    // An id that is refused falls back to the data folder itself, so no part of the bad text
    // reaches the path.
    EXPECT_EQ(ProfileList::FolderOf("/d", bad), "/d");
  }
}

TEST(ProfileList, ANameFromTheCommandLineFindsOrMakesItsChild) {
  ProfileList list;
  bool changed = false;
  // The one unnamed child is the one the game knew: it takes the first name.
  EXPECT_EQ(list.IdForName("Anna", changed), "1");
  EXPECT_TRUE(changed);
  // Upper and lower case do not matter in the search, so "anna" finds Anna. The flag is also set
  // back to false here, so a caller may reuse one variable across calls.
  EXPECT_EQ(list.IdForName("anna", changed), "1");
  EXPECT_FALSE(changed);
  EXPECT_EQ(list.IdForName("Ben", changed), "2");
  EXPECT_TRUE(changed);
  EXPECT_EQ(list.IdForName("Ben", changed), "2");
  EXPECT_FALSE(changed);
  // Anna and Ben are there already; six more fill the list to eight, so the next unknown name gets
  // no id.
  for (int i = 3; i <= 8; ++i) list.Add("C" + std::to_string(i), 0);
  EXPECT_FALSE(list.IdForName("Ninth", changed));
  EXPECT_FALSE(changed);
}

// A damaged list never loses the first child (the data folder's own files),
// and what can be read of the rest is kept.
TEST(ProfileList, ADamagedFileIsReadAsFarAsItGoes) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> ids;
  };
  // In "more than eight" the file names nine children, 2 to 10, but not the first. Child 1 is put
  // in and takes one of the eight places, so 2 to 8 stay and 9 and 10 are dropped. In "too long"
  // the text is well-formed XML, and its tags push it past the size limit, so only its length can
  // be the reason it is refused.
  const std::vector<Case> cases = {
      {"not XML", "\x01\x02garbage", {"1"}},
      {"another root", "<children><profile id=\"2\" name=\"A\"/></children>", {"1"}},
      {"cut short", "<profiles><profile id=\"2\" name=\"A\"", {"1"}},
      {"no first child", "<profiles><profile id=\"2\" name=\"A\"/></profiles>", {"1", "2"}},
      {"first child not first",
       "<profiles><profile id=\"3\" name=\"C\"/><profile id=\"1\" name=\"A\"/></profiles>",
       {"1", "3"}},
      {"an id twice",
       "<profiles><profile id=\"1\"/><profile id=\"2\" name=\"B\"/>"
       "<profile id=\"2\" name=\"X\"/></profiles>",
       {"1", "2"}},
      {"ids that are paths",
       "<profiles><profile id=\"1\"/><profile id=\"../../etc\" name=\"B\"/>"
       "<profile id=\"\" name=\"C\"/></profiles>",
       {"1"}},
      {"more than eight",
       "<profiles><profile id=\"2\"/><profile id=\"3\"/><profile id=\"4\"/><profile id=\"5\"/>"
       "<profile id=\"6\"/><profile id=\"7\"/><profile id=\"8\"/><profile id=\"9\"/>"
       "<profile id=\"10\"/></profiles>",
       {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"too long",
       "<profiles>" + std::string(ProfileList::kMaxFileBytes, ' ') + "</profiles>",
       {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    WriteFile(folder.path / ProfileList::kFileName, c.text);
    std::string problem;
    const ProfileList list = ProfileList::Read(folder.str(), problem);
    EXPECT_EQ(Ids(list), c.ids);
    // A problem is demanded where nothing but the first child came out of the file. For the other
    // cases the test leaves open whether one is reported.
    if (c.ids.size() == 1) {
      EXPECT_NE(problem, "");
    }
  }
}

// The character reference in the first name is a line break, which makes the name invalid. The
// child stays, with an empty name, and robots 99 and -4 both become 0. Ids need not be
// consecutive: 5 is kept although 2 to 4 are absent.
TEST(ProfileList, ABadNameOrRobotInTheFileIsMadeHarmless) {
  Folder folder;
  WriteFile(folder.path / ProfileList::kFileName,
            "<profiles nextId=\"2\"><profile id=\"1\" name=\"A&#10;B\" robot=\"99\"/>"
            "<profile id=\"5\" name=\"Eve\" robot=\"-4\"/></profiles>");
  std::string problem;
  ProfileList list = ProfileList::Read(folder.str(), problem);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.All()[0], (Profile{"1", "", 0}));
  EXPECT_EQ(list.All()[1], (Profile{"5", "Eve", 0}));
  EXPECT_EQ(list.Add("New", 0), "6") << "past the highest id, whatever nextId says";
}

// ------------------------------------------------------------------ settings of a child

TEST(ChildSettings, KeepsTheLinesOfOtherSettingsWhenItWrites) {
  Folder folder;
  WriteFile(folder.path / PlayerSettings::kFileName,
            "# set by a grown-up\npace = adaptive\nmusicVolume = 40\nnewer.key = 7\n");
  std::vector<std::string> problems;
  ChildSettings settings = ChildSettings::Read(folder.str(), problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(settings.musicVolume, 40);
  // The two changes take different ways into the file: musicVolume has a line to be replaced where
  // it stands, dailyMinutes has none and must be appended.
  settings.musicVolume = 70;
  settings.dailyMinutes = 30;
  std::string why;
  ASSERT_TRUE(settings.Save(folder.str(), why)) << why;
  EXPECT_EQ(ReadFile(folder.path / PlayerSettings::kFileName),
            "# set by a grown-up\npace = adaptive\nmusicVolume = 70\nnewer.key = 7\n"
            "dailyMinutes = 30\n")
      << "changed lines in place, new ones at the end, defaults left unwritten";
  problems.clear();
  const ChildSettings back = ChildSettings::Read(folder.str(), problems);
  EXPECT_EQ(back.musicVolume, 70);
  EXPECT_EQ(back.dailyMinutes, 30);
}

// A refused value is replaced by the default, not moved to the nearest allowed one. A plain number
// can be refused too: 20 is not accepted for dailyMinutes, which falls back to 0, no limit.
TEST(ChildSettings, AValueThatDoesNotReadKeepsItsDefaultAndIsNamed) {
  Folder folder;
  WriteFile(folder.path / PlayerSettings::kFileName,
            "musicVolume = 140\nvoiceVolume = loud\ndailyMinutes = 20\nplayedDay = yesterday\n"
            "playedSeconds = -5\npace = untimed\n");
  std::vector<std::string> problems;
  const ChildSettings s = ChildSettings::Read(folder.str(), problems);
  EXPECT_EQ(s.musicVolume, 100);
  EXPECT_EQ(s.voiceVolume, 100);
  EXPECT_EQ(s.dailyMinutes, 0);
  EXPECT_EQ(s.playedDay, "");
  EXPECT_EQ(s.playedSeconds, 0);
  EXPECT_EQ(s.pace, Pace::Untimed) << "the good line beside them still counts";
  // One problem for each of the five bad lines and none for pace. The first one belongs to the
  // first bad line in the file.
  ASSERT_EQ(problems.size(), 5u);
  EXPECT_EQ(problems[0], "player.conf: \"140\" is not a value of musicVolume");
}

// The day is passed in as text, so the test does not depend on the clock.
TEST(ChildSettings, TheDailyLimitCountsTodayOnlyAndALiftedBreakLastsTheDay) {
  ChildSettings s;
  EXPECT_FALSE(s.TimeIsUp("2027-01-01")) << "no limit";
  s.dailyMinutes = 15;
  // 15 minutes are 900 seconds; 840 played leave 60. The next 60 bring the rest to exactly 0, and
  // that already counts as time up.
  s.AddPlayed("2027-01-01", 14 * 60);
  EXPECT_DOUBLE_EQ(s.SecondsLeft("2027-01-01"), 60);
  s.AddPlayed("2027-01-01", 60);
  EXPECT_TRUE(s.TimeIsUp("2027-01-01"));
  EXPECT_FALSE(s.TimeIsUp("2027-01-02")) << "a new day starts again";
  // Played time is still at the full 900 seconds for this day; the lifted day alone turns the
  // answer round.
  s.breakLiftedDay = "2027-01-01";
  EXPECT_FALSE(s.TimeIsUp("2027-01-01"));
  // Time on another day starts the count afresh: 30 seconds, not 930.
  s.AddPlayed("2027-01-02", 30);
  EXPECT_EQ(s.playedDay, "2027-01-02");
  EXPECT_DOUBLE_EQ(s.playedSeconds, 30);
}

// ------------------------------------------------------------------ where progress goes

UserData Progress(int unit) {
  UserData user;
  user.InitialiseUser("fixture", 6, 11);
  user.currentUnit = unit;
  user.completedUnits = std::vector<std::int32_t>{1, 1, 0, 0, 0, 0};
  return user;
}

// Runs the game without a screen, since these tests look only at files and state. The picking
// test, which can take a screenshot, leaves that option at its default.
game::test::HarnessOptions Options(const Folder& data) {
  game::test::HarnessOptions options;
  options.dataFolder = data.str();
  options.screen = false;
  return options;
}

// An installation from before profiles: its one save file is the first
// child's, read and written in place, and nothing else appears beside it.
TEST(ProfileFolders, AnOldSinglePlayerFolderPlaysOnAsTheFirstChild) {
  Folder data;
  const fs::path save = data.path / "pk_fixtureuserdata.dat";
  const auto bytes = SerialiseHelper::Serialise(Progress(3));
  ASSERT_TRUE(bytes);
  // The save has to be in place before Boot, because the player is checked as soon as the intro is
  // up.
  WriteFile(save, std::string(bytes->begin(), bytes->end()));

  GameHarness game(Options(data));
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  ASSERT_NE(game.Player(), nullptr);
  EXPECT_EQ(game.Player()->currentUnit, 3);
  EXPECT_EQ(UserDataManager::ProfileId(), "1");
  EXPECT_EQ(GameRuntime::State().profileId, "1");
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton"));
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  // With a single child the enter button leads straight to the map, with no question in between.
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  EXPECT_EQ(UserDataManager::SaveFilePath(), save.string());
  EXPECT_EQ(GameHarness::Saved().currentUnit, 3);
  EXPECT_FALSE(fs::exists(data.path / ProfileList::kSubFolder));
  EXPECT_FALSE(fs::exists(data.path / ProfileList::kFileName));
}

TEST(ProfileFolders, AnotherChildKeepsItsOwnSaveFileInItsFolder) {
  Folder data;
  const fs::path first = data.path / "pk_fixtureuserdata.dat";
  // The first child's unit 4 differs from a new player's 1, so loading the wrong file would show
  // below.
  const auto bytes = SerialiseHelper::Serialise(Progress(4));
  WriteFile(first, std::string(bytes->begin(), bytes->end()));
  const std::string before = ReadFile(first);

  GameHarness game(Options(data));
  // The child is chosen before Boot, so that the load during boot looks in the folder of child 2.
  UserDataManager::SetProfile("2");
  game.Boot();
  ASSERT_TRUE(game.WaitForScene("Intro"));
  ASSERT_TRUE(game.WaitForLog("Seems like first use"));
  EXPECT_EQ(game.Player()->currentUnit, 1) << "a new child starts at the beginning";
  // Saved explicitly, so that the file checks below do not depend on when the game saves by
  // itself.
  ASSERT_TRUE(UserDataManager::SaveUserData());
  const fs::path own = data.path / "profiles" / "2" / "pk_fixtureuserdata.dat";
  EXPECT_EQ(UserDataManager::SaveFilePath(), own.string());
  EXPECT_TRUE(fs::exists(own));
  EXPECT_EQ(ReadFile(first), before) << "the first child's progress is untouched";
}

}  // namespace

namespace {

// Three children on the installation: the intro's enter button asks who plays,
// and the child tapped goes on with their own progress.
TEST(ProfilePicking, TheIntroAsksWhoPlaysAndTheChildGoesOnWithTheirOwnRecord) {
  Folder data;
  ProfileList list;
  list.Rename("1", "Anna");
  list.Add("Ben", 1);
  list.Add("Cleo", 2);
  std::string why;
  ASSERT_TRUE(list.Save(data.str(), why)) << why;
  // Only Ben, who has id 2, gets a record. Anna has none and starts at unit 1, so the step from 1
  // to 3 after the tap shows that the pick loaded his file.
  const auto bytes = SerialiseHelper::Serialise(Progress(3));
  WriteFile(data.path / "profiles" / "2" / "pk_fixtureuserdata.dat",
            std::string(bytes->begin(), bytes->end()));

  game::test::HarnessOptions options;
  options.dataFolder = data.str();
  GameHarness game(options);
  game.Boot();
  ASSERT_TRUE(game.WaitForObject("Canvas/EnterButton", 30));
  EXPECT_EQ(game.Player()->currentUnit, 1) << "the first child's, until the pick";
  ASSERT_TRUE(game.Tap("Canvas/EnterButton"));
  ASSERT_TRUE(game.WaitForObject("ProfilePicker/Screen/Child2"));
  // The picker has an object for a fourth child too; with three on the list it must stay hidden.
  EXPECT_FALSE(game.Find("ProfilePicker/Screen/Child4")->ActiveInHierarchy());
  // Gives a scene change that starts late the time to show itself before the scene is checked.
  game.Seconds(2);
  EXPECT_EQ(game.State()["scene"], "Intro") << "the map waits for the child";
  // The picture is taken only when this variable names a folder; an ordinary run writes none.
  if (const char* folder = std::getenv("WW_MENU_SCENE_SHOTS")) {
    fs::create_directories(folder);
    ASSERT_TRUE(game.Screenshot((fs::path(folder) / "who-is-playing.png").string()));
  }
  ASSERT_TRUE(game.Tap("ProfilePicker/Screen/Child2"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  EXPECT_EQ(GameRuntime::State().profileId, "2");
  EXPECT_EQ(game.Player()->currentUnit, 3);
  EXPECT_EQ(UserDataManager::SaveFilePath(),
            (data.path / "profiles" / "2" / "pk_fixtureuserdata.dat").string());
  EXPECT_FALSE(fs::exists(data.path / "pk_fixtureuserdata.dat")) << "Anna has not played yet";
}

}  // namespace
