// The player record and its save file: the XML layout other tools read, reading
// it back, first use, and what happens when a file is damaged, a write fails or
// a book id would reach outside the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/io/FileOps.h"
#include "engine/io/Storage.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using Bytes = SerialiseHelper::Bytes;

// ------------------------------------------------------------------ helpers

auto PublicFields(const UserData& u) {
  // The tuple holds references into `u`, so it may be compared at once but not kept longer than
  // the record. The initialised state is left out on purpose: reading a file does not bring it
  // back, so a saved and reloaded record matches here even though IsInitialised() differs.
  return std::tie(u.isFirstRun, u.isSoundEnabled, u.isMusicEnabled, u.currentUnit, u.currentStage,
                  u.currentBonus, u.bookId, u.achievements, u.trophies, u.completedUnits,
                  u.tutorialStatus);
}

std::string Text(const std::optional<Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// None means that the reader refused the document. A good document with missing fields still gives
// a record, with constructor values in the gaps.
std::optional<UserData> Read(std::string_view xml) {
  return SerialiseHelper::DeSerialise<UserData>(BytesOf(xml));
}

// A record with every field away from its constructor value.
UserData FullRecord() {
  UserData u;
  u.isFirstRun = true;
  u.isSoundEnabled = false;
  u.isMusicEnabled = false;
  u.currentUnit = 17;
  u.currentStage = 3;
  u.currentBonus = -2;
  u.bookId = "kx1";
  u.achievements = std::vector<std::int32_t>{1, 0, 1};
  // An empty list is not the same as no list: this one is written as `<trophies />`, whereas a
  // list that is none leaves no element at all.
  u.trophies = std::vector<std::int32_t>{};
  // 2147483647 is the largest 32-bit value, and the next list holds the smallest, so both ends of
  // the range go through writing and reading.
  u.completedUnits = std::vector<std::int32_t>{1, 1, 0, 2147483647};
  // 2147483648 does not fit an int, so the smallest value is built as -2147483647 - 1, which stays
  // within int at each step.
  u.tutorialStatus = std::vector<std::int32_t>{-2147483647 - 1, 1};
  return u;
}

// A missing file gives the same empty text as an empty one, so tests that care about the
// difference ask fs::exists as well. It reads with a plain stream and not through engine::fileops,
// so a fault hook does not touch it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The old content is replaced, and the folder must already exist. A failed write goes unreported
// here and shows up later as a wrong expectation.
void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Every path under `folder`, for "nothing was written anywhere".
std::set<std::string> Tree(const fs::path& folder) {
  // The set sorts the paths, so two snapshots compare equal whatever order the directory iterator
  // uses. It holds names only: a file whose content changed looks the same, which is why the tests
  // also compare file texts.
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.insert(fs::relative(entry.path(), folder).string());
  return paths;
}

// ------------------------------------------------------------------ fixture

struct UserDataTest : ::testing::Test {
  // Each test gets its own application, log and folder. The save files go into root/data rather
  // than root itself, so that a path climbing out of the data folder by one level still lands
  // where Tree(root) sees it.
  UserDataTest() {
    app.GetLog().AddSink(log);
    GameRuntime::Attach(&app);
    app.GetWorld().CreateScene("Boot");
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterised tests contain '/', which would turn the one folder name into nested
    // folders.
    for (char& c : name)
      if (c == '/') c = '_';
    // The process id and the test name keep test processes running side by side, and the tests
    // within one process, out of each other's files.
    root = fs::temp_directory_path() / ("ww_userdata_" + std::to_string(getpid()) + "_" + name);
    // A run that was killed may have left a folder with the same process id and name behind, and
    // its save files would spoil the first-use tests.
    fs::remove_all(root);
    folder = root / "data";
    fs::create_directories(folder);
    UserDataManager::SetDataFolder(folder.string());
  }
  ~UserDataTest() override {
    // The fault hook is not part of the fixture and would go on failing file operations in the
    // next test if it stayed set.
    engine::fileops::SetFaultHook({});
    GameRuntime::Attach(nullptr);  // forgets the data folder too
    // With an error code, remove_all reports a failure instead of throwing. An exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Loads as the boot does: a first use makes a new record for 40 units and 11 achievements.
  void Load(const std::string& bookId) {
    // The first callback runs when a record was loaded or restored, the second when the player has
    // to start anew. The counters add up over several loads, so a test that wants the result of
    // one load sets them to 0 first.
    UserDataManager::LoadUserData(
        bookId, [this] { ++loaded; },
        [this, bookId] {
          ++firstUse;
          // This is sampled before CreateNewUserData fills the record again, and so shows whether
          // the load had cleared the previous player.
          userDuringFirstUse = UserDataManager::Instance()->currentUser.has_value();
          UserDataManager::CreateNewUserData(bookId, 40, 11);
        });
  }

  // The reference points into the manager's own record, so changing it changes what the next save
  // writes. Fetch it again after each Load, and call it only while there is a record.
  UserData& Current() { return UserDataManager::Instance()->currentUser.value(); }

  // Level and whole text must match. The log gathers entries from the start of the test, so a
  // check on one step needs log->Clear() before that step.
  bool Logged(LogLevel level, const std::string& message) const {
    for (const auto& entry : log->Entries())
      if (entry.level == level && entry.message == message) return true;
    return false;
  }
  bool LoggedStartingWith(LogLevel level, const std::string& start) const {
    for (const auto& entry : log->Entries())
      if (entry.level == level && entry.message.starts_with(start)) return true;
    return false;
  }

  // The path is built on the fixture's own folder, not on the manager's current one. After a test
  // has pointed the manager elsewhere, this still names the original file.
  fs::path SaveFile(const std::string& bookId = "kx1") const {
    return folder / UserDataManager::SaveFileName(bookId);
  }
  fs::path Backup(const std::string& bookId = "kx1") const {
    // The suffix is joined as text, because the path operator `/` would make it an entry inside a
    // folder named after the save file.
    return fs::path(SaveFile(bookId).string() + UserDataManager::kBackupSuffix);
  }
  // Damaged files set aside are numbered from 1, so Aside(2) exists only if a second one was kept
  // beside the first.
  fs::path Aside(int n, const std::string& bookId = "kx1") const {
    return fs::path(SaveFile(bookId).string() + UserDataManager::kCorruptSuffix +
                    std::to_string(n));
  }

  // Saves a record that differs from the last one by its unit.
  void SaveWithUnit(int unit) {
    // The ASSERT leaves this helper alone, not the calling test, which carries on with its next
    // line after a failed save.
    Current().currentUnit = unit;
    ASSERT_TRUE(UserDataManager::SaveUserData()) << UserDataManager::LastSaveError();
  }

  // Reads of `path` fail as a file without read permission would (tests run as root).
  static void FailReadsOf(const fs::path& path) {
    // The hook outlives this call, so it captures the path by value. It stays in force until a
    // test sets an empty hook or the fixture is destroyed.
    engine::fileops::SetFaultHook([path](engine::fileops::Operation operation,
                                         const std::string& target, std::string& error) {
      // Returning false lets the operation go ahead as usual. Writes to the same path are let
      // through too, so if a save leaves the file alone, that is the manager's doing and not the
      // hook's.
      if (operation != engine::fileops::Operation::kRead || fs::path(target) != path) return false;
      error = "cannot open '" + target + "': Permission denied";
      return true;
    });
  }

  // The list keeps repeats, so comparing it with a one-entry vector proves both which notice was
  // raised and that it was raised once.
  std::vector<std::string> NoticeReasons() const {
    std::vector<std::string> reasons;
    for (const auto& notice : GameRuntime::Notices().All()) reasons.push_back(notice.reason);
    return reasons;
  }

  // The members are destroyed in reverse order, so the log sink is still held here while the
  // application goes away.
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::Application app;
  fs::path root;
  fs::path folder;
  int loaded = 0;
  int firstUse = 0;
  // It starts as true so that a later false can only come from the first-use callback having run
  // and found no record.
  bool userDuringFirstUse = true;
};

// ------------------------------------------------------------------ the record

TEST(UserDataRecord, InitialiseUserFillsAFreshRecordOnce) {
  UserData user;
  EXPECT_FALSE(user.IsInitialised());
  user.InitialiseUser("kx1", 40, 11);
  EXPECT_TRUE(user.IsInitialised());
  EXPECT_TRUE(user.isFirstRun);
  EXPECT_EQ(user.bookId, "kx1");
  EXPECT_EQ(user.achievements, std::vector<std::int32_t>(11, 0));
  EXPECT_EQ(user.completedUnits, std::vector<std::int32_t>(40, 0));
  // Trophies and tutorial steps have fixed lengths of 4 and 5. The two counts passed in set the
  // lengths of the other lists: 40 units, then 11 achievements.
  EXPECT_EQ(user.trophies, std::vector<std::int32_t>(4, 0));
  EXPECT_EQ(user.tutorialStatus, std::vector<std::int32_t>(5, 0));

  user.currentUnit = 9;
  user.isSoundEnabled = false;
  const UserData before = user;
  // The second call brings another book and other counts, and must change nothing: unit 9 and the
  // muted sound stay, and the lists keep their 40 and 11 entries.
  user.InitialiseUser("rv1", 3, 2);
  EXPECT_EQ(user, before);
}

TEST(UserDataRecord, ZeroOrNegativeCountsGiveEmptyLists) {
  // A negative count passed straight on as a vector size would become a huge unsigned number, so
  // -1 and -40 have to end up as an empty list just as 0 does.
  for (const int count : {0, -1, -40}) {
    UserData user;
    user.InitialiseUser("kx1", count, count);
    EXPECT_EQ(user.completedUnits, std::vector<std::int32_t>()) << count;
    EXPECT_EQ(user.achievements, std::vector<std::int32_t>()) << count;
    EXPECT_EQ(user.trophies->size(), 4u);
  }
}

// ------------------------------------------------------------------ writing

TEST(UserDataXml, WritesTheDocumentLayoutExactly) {
  // Line breaks after the closing tag are not part of the checked layout, so they are stripped.
  // Everything before them is compared byte for byte, down to the two-space indent and the space
  // in `<trophies />`.
  std::string written = Text(SerialiseHelper::Serialise(FullRecord()));
  while (!written.empty() && written.back() == '\n') written.pop_back();
  EXPECT_EQ(written,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<UserData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
            "  <isFirstRun>true</isFirstRun>\n"
            "  <isSoundEnabled>false</isSoundEnabled>\n"
            "  <isMusicEnabled>false</isMusicEnabled>\n"
            "  <currentUnit>17</currentUnit>\n"
            "  <currentStage>3</currentStage>\n"
            "  <currentBonus>-2</currentBonus>\n"
            "  <bookId>kx1</bookId>\n"
            "  <achievements>\n"
            "    <int>1</int>\n"
            "    <int>0</int>\n"
            "    <int>1</int>\n"
            "  </achievements>\n"
            "  <trophies />\n"
            "  <completedUnits>\n"
            "    <int>1</int>\n"
            "    <int>1</int>\n"
            "    <int>0</int>\n"
            "    <int>2147483647</int>\n"
            "  </completedUnits>\n"
            "  <tutorialStatus>\n"
            "    <int>-2147483648</int>\n"
            "    <int>1</int>\n"
            "  </tutorialStatus>\n"
            "</UserData>");
}

TEST(UserDataXml, AnEmptyBookIdIsAnEmptyElementAndNoneIsNoElement) {
  struct Case {
    std::optional<std::string> bookId;
    std::optional<std::string> line;
  };
  // An empty optional and an empty text are different records. The first must not leave even an
  // empty element behind, hence the search for the bare name "bookId" in the whole output.
  for (const Case& c : {Case{std::string(), "  <bookId />\n"}, Case{std::nullopt, std::nullopt},
                        Case{std::string("rv1"), "  <bookId>rv1</bookId>\n"}}) {
    UserData user;
    user.bookId = c.bookId;
    const std::string written = Text(SerialiseHelper::Serialise(user));
    if (c.line) {
      EXPECT_NE(written.find(*c.line), std::string::npos) << written;
    } else {
      EXPECT_EQ(written.find("bookId"), std::string::npos) << written;
    }
    // The constructor leaves the lists none, so none of them is written.
    EXPECT_EQ(written.find("achievements"), std::string::npos);
    EXPECT_EQ(written.find("tutorialStatus"), std::string::npos);
  }
}

TEST(UserDataXml, ANewRecordHasEveryElementInOrderAndTheTwoNamespacesFirstXsi) {
  UserData user;
  user.InitialiseUser("rv2", 40, 11);
  const auto bytes = SerialiseHelper::Serialise(user);
  ASSERT_TRUE(bytes);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_buffer(bytes->data(), bytes->size()));
  const pugi::xml_node root = document.document_element();
  EXPECT_STREQ(root.name(), "UserData");

  std::vector<std::string> attributes;
  for (const auto attribute : root.attributes())
    attributes.push_back(std::string(attribute.name()) + "=" + attribute.value());
  EXPECT_EQ(attributes,
            (std::vector<std::string>{"xmlns:xsi=http://www.w3.org/2001/XMLSchema-instance",
                                      "xmlns:xsd=http://www.w3.org/2001/XMLSchema"}));

  std::vector<std::string> names;
  for (const auto child : root.children()) names.push_back(child.name());
  EXPECT_EQ(names, (std::vector<std::string>{"isFirstRun", "isSoundEnabled", "isMusicEnabled",
                                             "currentUnit", "currentStage", "currentBonus",
                                             "bookId", "achievements", "trophies", "completedUnits",
                                             "tutorialStatus"}));
  // The pugixml iterators are walked to count the `<int>` children. A missing list gives an empty
  // node and so a count of 0, which fails the expectation without crashing.
  const auto count = [&](const char* list) {
    return std::distance(root.child(list).children("int").begin(),
                         root.child(list).children("int").end());
  };
  EXPECT_EQ(count("achievements"), 11);
  EXPECT_EQ(count("trophies"), 4);
  EXPECT_EQ(count("completedUnits"), 40);
  EXPECT_EQ(count("tutorialStatus"), 5);
  EXPECT_STREQ(root.child("isFirstRun").text().get(), "true");
  EXPECT_STREQ(root.child("bookId").text().get(), "rv2");
  // The initialised state stays out of the file, which is why a record that comes from a file says
  // it is not initialised.
  EXPECT_FALSE(root.child("initialised"));
}

TEST(UserDataXml, TextXmlCannotHoldIsRefusedRatherThanWrittenBroken) {
  // In UTF-8 the byte E9 announces a three-byte character, so "caf\xE9" ends too early, and E2 82
  // is likewise two bytes of three. U+0001 is sound UTF-8, but XML 1.0 has no place for it.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"control character", std::string("kx\x01", 3)},
      {"Latin-1 letter, not UTF-8", "caf\xE9"},
      {"UTF-8 sequence cut short", "kx\xE2\x82"},
  };
  for (const auto& [what, bookId] : refused) {
    UserData user;
    user.bookId = bookId;
    EXPECT_FALSE(SerialiseHelper::Serialise(user)) << what;
  }
  UserData accented;
  // The accented letter takes two bytes and the last character four, so a check that knew only
  // ASCII or only short sequences would wrongly refuse this id.
  accented.bookId = "caf\xC3\xA9 \xF0\x9F\x93\x9A";  // UTF-8 letters of any length are fine
  const auto bytes = SerialiseHelper::Serialise(accented);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(SerialiseHelper::DeSerialise<UserData>(*bytes)->bookId, accented.bookId);
}

// ------------------------------------------------------------------ reading

// What comes before the document: nothing, or a UTF-8 byte-order mark.
struct Preamble {
  // The name serves as the test's name in the list and in failure messages, so it must hold only
  // characters that googletest allows there.
  const char* name;
  std::string bytes;
};
// Named, never printed as bytes: a mark would land invisibly in the test list.
void PrintTo(const Preamble& p, std::ostream* os) { *os << p.name; }

class UserDataRoundTrip : public ::testing::TestWithParam<Preamble> {};

TEST_P(UserDataRoundTrip, EveryPublicFieldComesBackAndTheRecordIsNotInitialised) {
  std::vector<UserData> records = {FullRecord()};
  UserData initialised;
  initialised.InitialiseUser("rv1", 12, 3);
  records.push_back(initialised);
  UserData special;
  // These characters have to be escaped in XML or clash with quoting, and the tab is one of the
  // few control characters that XML permits. An id that comes back changed would show a missing
  // escape.
  special.bookId = "a&b<c>\"d' \t";
  special.achievements = std::vector<std::int32_t>{};
  records.push_back(special);
  UserData spaces;
  // pugixml drops text made up only of white space unless told otherwise, so an id of two spaces
  // shows whether the reader keeps such text.
  spaces.bookId = "  ";
  records.push_back(spaces);

  for (const UserData& record : records) {
    const auto bytes = SerialiseHelper::Serialise(record);
    ASSERT_TRUE(bytes);
    // The mark goes in front of the XML declaration, so in the second run the file starts with EF
    // BB BF and then "<?xml". The record read must be the same in both runs.
    Bytes file = BytesOf(GetParam().bytes);
    file.insert(file.end(), bytes->begin(), bytes->end());
    const auto read = SerialiseHelper::DeSerialise<UserData>(file);
    ASSERT_TRUE(read) << Text(file);
    // Comparing the public fields is needed here because one of the records was initialised and
    // its reloaded copy is not.
    EXPECT_EQ(PublicFields(*read), PublicFields(record)) << Text(file);
    EXPECT_FALSE(read->IsInitialised());

    // The stream overload is a second way into the reader and must agree with the one that takes
    // bytes, byte-order mark included.
    std::istringstream stream(std::string(file.begin(), file.end()));
    const auto fromStream = SerialiseHelper::DeSerialise<UserData>(stream);
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(PublicFields(*fromStream), PublicFields(record));
  }
}

// The generator names the two runs Without and With. By default googletest would number them 0 and
// 1.
INSTANTIATE_TEST_SUITE_P(ByteOrderMark, UserDataRoundTrip,
                         ::testing::Values(Preamble{"Without", ""},
                                           Preamble{"With", "\xEF\xBB\xBF"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserDataXml, UnknownElementsAreSkippedAndAbsentFieldsKeepConstructorValues) {
  // Several tolerances are checked at once: " 2 " is read as 2 despite the blanks, "+3" as 3 and
  // "0" as false, while `<long>` inside the list is passed over, leaving the achievements 1 and 3.
  const auto read = Read(
      "<UserData>\n"
      "  <futureField><deep a=\"1\">x</deep></futureField>\n"
      "  <currentStage> 2 </currentStage>\n"
      "  <!-- a note -->\n"
      "  <achievements><int>1</int><long>5</long><int>+3</int></achievements>\n"
      "  <isSoundEnabled>0</isSoundEnabled>\n"
      "</UserData>");
  ASSERT_TRUE(read);
  UserData expected;
  expected.currentStage = 2;
  expected.isSoundEnabled = false;
  expected.achievements = std::vector<std::int32_t>{1, 3};
  EXPECT_EQ(PublicFields(*read), PublicFields(expected));
  // A record whose book id is none is written without the element, so it comes back with an empty
  // text. For the book id, none does not survive a save.
  EXPECT_EQ(read->bookId, std::string());  // absent: the constructor's empty text
  EXPECT_FALSE(read->trophies);
}

// What a reader must refuse, each a way a real file goes bad.
const std::vector<std::pair<std::string, std::string>>& UnreadableFiles() {
  // The list is built on the first call and kept, so the returned reference stays valid. The
  // record tests and the file tests both run through it, so a new entry must be something the
  // reader refuses, and it is checked in both places.
  static const std::vector<std::pair<std::string, std::string>> files = [] {
    UserData user;
    user.InitialiseUser("kx1", 40, 11);
    const std::string good = Text(SerialiseHelper::Serialise(user));
    // Some entries need the UTF-8 rules: C0 AF is '/' spelt in two bytes instead of one, ED A0 80
    // would be U+D800, half of a surrogate pair, and F4 90 80 80 would be U+110000, just past the
    // last code point. 2147483648 is one more than a 32-bit integer holds.
    return std::vector<std::pair<std::string, std::string>>{
        {"empty file", ""},
        {"byte-order mark only", "\xEF\xBB\xBF"},
        {"cut off half way", good.substr(0, good.size() / 2)},
        {"not XML", "pk userdata"},
        {"wrong root", "<PlayerData><currentUnit>3</currentUnit></PlayerData>"},
        {"root in a namespace", "<UserData xmlns=\"urn:other\"/>"},
        {"prefixed root", "<p:UserData xmlns:p=\"urn:other\"/>"},
        {"two roots", "<UserData/><UserData/>"},
        {"boolean of the wrong kind", "<UserData><isMusicEnabled>yes</isMusicEnabled></UserData>"},
        {"fraction", "<UserData><currentUnit>1.5</currentUnit></UserData>"},
        {"beyond 32 bits", "<UserData><currentUnit>2147483648</currentUnit></UserData>"},
        {"empty number", "<UserData><currentBonus/></UserData>"},
        {"two signs", "<UserData><currentBonus>+-1</currentBonus></UserData>"},
        {"bad list entry", "<UserData><trophies><int>1</int><int>x</int></trophies></UserData>"},
        {"element in a text field", "<UserData><bookId><b>kx</b></bookId></UserData>"},
        // Bytes that are not UTF-8, which other XML tools refuse, wherever they are.
        {"Latin-1 letter in the book id", "<UserData><bookId>caf\xE9</bookId></UserData>"},
        {"overlong slash", "<UserData><bookId>kx\xC0\xAF</bookId></UserData>"},
        {"surrogate half", "<UserData><bookId>\xED\xA0\x80</bookId></UserData>"},
        {"past U+10FFFF", "<UserData><bookId>\xF4\x90\x80\x80</bookId></UserData>"},
        {"surrogate by character reference", "<UserData><bookId>&#xD800;</bookId></UserData>"},
        {"sequence cut short in a comment", "<UserData><!-- \xE2\x82 --></UserData>"},
        {"stray continuation byte in an unknown element",
         "<UserData><note>\x80</note><currentUnit>3</currentUnit></UserData>"},
    };
  }();
  return files;
}

TEST(UserDataXml, UnreadableDocumentsGiveNone) {
  for (const auto& [what, text] : UnreadableFiles()) EXPECT_FALSE(Read(text)) << what;
}

// ------------------------------------------------------------------ first use, save, load

TEST_F(UserDataTest, FirstUseCreatesANewRecordThatIsWrittenOnlyAtTheFirstSave) {
  Load("kx1");
  EXPECT_TRUE(Logged(LogLevel::Info, "Seems like first use"));
  EXPECT_TRUE(Logged(LogLevel::Info, "create new user kx1:40:11"));
  EXPECT_EQ(firstUse, 1);
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(userDuringFirstUse);  // cleared while loading
  EXPECT_EQ(UserDataManager::SaveFilePath(), folder.string() + "/pk_kx1userdata.dat");
  EXPECT_EQ(Current().completedUnits->size(), 40u);
  EXPECT_EQ(Current().achievements->size(), 11u);
  EXPECT_TRUE(Current().IsInitialised());
  // Creating the record touches memory only, so a child who opens a book and leaves at once has no
  // save file, and SaveAvailable() says so.
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(UserDataManager::SaveAvailable());

  Current().tutorialStatus->at(2) = 1;
  ASSERT_TRUE(UserDataManager::SaveUserData());
  EXPECT_TRUE(Logged(LogLevel::Info, "Userdata saved in " + folder.string()));
  EXPECT_TRUE(UserDataManager::SaveAvailable());
  // This has to be a copy, because the load below replaces the manager's record.
  const UserData saved = Current();

  log->Clear();
  Load("kx1");
  EXPECT_EQ(loaded, 1);
  // The counters were not reset, so the 1 is still that of the first load: the second load did not
  // take the first-use path.
  EXPECT_EQ(firstUse, 1);
  EXPECT_FALSE(log->Contains("Seems like first use"));
  EXPECT_EQ(PublicFields(Current()), PublicFields(saved));
  EXPECT_FALSE(Current().IsInitialised());
}

TEST_F(UserDataTest, ASaveFileWithAByteOrderMarkLoads) {
  UserData user = FullRecord();
  WriteFile(SaveFile(), "\xEF\xBB\xBF" + Text(SerialiseHelper::Serialise(user)));
  Load("kx1");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(PublicFields(Current()), PublicFields(user));
}

TEST_F(UserDataTest, BookIdsThatDifferInCaseUseTwoFiles) {
  Load("kx1");
  SaveWithUnit(5);
  Load("KX1");
  SaveWithUnit(8);
  EXPECT_TRUE(fs::exists(SaveFile("kx1")));
  EXPECT_TRUE(fs::exists(SaveFile("KX1")));
  // If both ids shared one file, this load would bring back unit 8, which was saved last under
  // "KX1".
  Load("kx1");
  EXPECT_EQ(Current().currentUnit, 5);
  EXPECT_EQ(Current().bookId, "kx1");
  Load("KX1");
  EXPECT_EQ(Current().currentUnit, 8);
  EXPECT_EQ(Current().bookId, "KX1");
}

TEST_F(UserDataTest, DeletingRemovesTheFileAndItsBackupAndNeedsNoFile) {
  Load("kx1");
  // With no file on disk, deleting still clears the record in memory and does not count the
  // missing file as an error.
  UserDataManager::DeleteUserData();  // no file yet
  EXPECT_FALSE(UserDataManager::Instance()->currentUser);
  EXPECT_TRUE(log->Messages(LogLevel::Error).empty());

  Load("kx1");
  // It takes two saves to get a backup, because the first has no earlier file to keep.
  SaveWithUnit(2);
  SaveWithUnit(3);
  ASSERT_TRUE(fs::exists(Backup()));
  WriteFile(Aside(1), "kept");
  UserDataManager::DeleteUserData();
  EXPECT_FALSE(UserDataManager::Instance()->currentUser);
  EXPECT_FALSE(fs::exists(SaveFile()));
  EXPECT_FALSE(fs::exists(Backup()));  // or a later recovery would bring the player back
  // A damaged file that was set aside is not part of the current save, so deleting the player
  // leaves it alone.
  EXPECT_TRUE(fs::exists(Aside(1)));
  EXPECT_FALSE(UserDataManager::SaveAvailable());

  log->Clear();
  Load("kx1");
  EXPECT_TRUE(log->Contains("Seems like first use"));
}

// ------------------------------------------------------------------ an unreadable save file

TEST_F(UserDataTest, AnUnreadableFileIsMovedAsideAndANewPlayerStarts) {
  for (const auto& [what, text] : UnreadableFiles()) {
    SCOPED_TRACE(what);
    // Clearing the folder also removes the file set aside by the case before, so each case finds
    // its own under number 1.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    WriteFile(SaveFile(), text);
    log->Clear();
    loaded = firstUse = 0;
    Load("kx1");
    EXPECT_TRUE(Logged(LogLevel::Info, "Loading userdata failed, file is corrupt"));
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(firstUse, 1);  // the boot goes on through its new-user path
    EXPECT_TRUE(log->Contains("create new user kx1:40:11"));
    EXPECT_TRUE(UserDataManager::Instance()->currentUser);
    EXPECT_FALSE(fs::exists(SaveFile()));
    // The text must be unchanged down to the last byte, so that the damaged file can still be
    // examined or rescued by hand.
    EXPECT_EQ(ReadFile(Aside(1)), text);
  }
}

TEST_F(UserDataTest, EachUnreadableFileIsKeptUnderItsOwnName) {
  // Nothing is saved between the two loads. The first file has moved to number 1, and the second
  // must take the free number 2 instead of replacing it.
  for (const std::string text : {"first <", "second <"}) {
    WriteFile(SaveFile(), text);
    Load("kx1");
  }
  EXPECT_EQ(ReadFile(Aside(1)), "first <");
  EXPECT_EQ(ReadFile(Aside(2)), "second <");
  EXPECT_EQ(firstUse, 2);
}

TEST_F(UserDataTest, AnUnreadableFileIsReplacedByTheLastGoodCopy) {
  Load("kx1");
  SaveWithUnit(2);
  SaveWithUnit(3);  // the file with unit 2 becomes the backup
  const std::string backup = ReadFile(Backup());
  WriteFile(SaveFile(), "<UserData><currentUnit>");

  loaded = firstUse = 0;
  Load("kx1");
  EXPECT_TRUE(Logged(LogLevel::Info, "Loading userdata failed, file is corrupt"));
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(firstUse, 0);
  EXPECT_EQ(Current().currentUnit, 2);
  // The good copy is put back as the save file byte for byte, not merely loaded into memory, and
  // the damaged text moves aside under number 1.
  EXPECT_EQ(ReadFile(SaveFile()), backup);
  EXPECT_EQ(ReadFile(Aside(1)), "<UserData><currentUnit>");
}

TEST_F(UserDataTest, AnUnreadableBackupMeansANewPlayer) {
  WriteFile(SaveFile(), "broken");
  WriteFile(Backup(), "broken too");
  Load("kx1");
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(firstUse, 1);
  // When both files are damaged, the save file is moved aside while the backup stays under its own
  // name.
  EXPECT_EQ(ReadFile(Backup()), "broken too");
  EXPECT_EQ(ReadFile(Aside(1)), "broken");
}

// ------------------------------------------------------------------ saving never loses the last
// good file

TEST_F(UserDataTest, EachSaveKeepsThePreviousFileAsTheBackup) {
  // Following the units: after saving 2 there is no backup, after saving 3 the backup holds 2, and
  // after saving 4 it holds 3. A backup is therefore one save behind the file.
  Load("kx1");
  SaveWithUnit(2);
  EXPECT_FALSE(fs::exists(Backup()));
  const std::string first = ReadFile(SaveFile());
  SaveWithUnit(3);
  EXPECT_EQ(ReadFile(Backup()), first);
  const std::string second = ReadFile(SaveFile());
  SaveWithUnit(4);
  EXPECT_EQ(ReadFile(Backup()), second);
  EXPECT_EQ(Read(ReadFile(SaveFile()))->currentUnit, 4);
  // The new file is first written under a temporary name, and nothing of that name may remain
  // after a successful save.
  EXPECT_FALSE(fs::exists(engine::Storage::TemporaryName(SaveFile().string())));
}

TEST_F(UserDataTest, ADamagedFileNeverReplacesTheBackup) {
  Load("kx1");
  SaveWithUnit(2);
  SaveWithUnit(3);
  const std::string good = ReadFile(Backup());
  WriteFile(SaveFile(), "<UserData>");  // damaged behind the game's back
  // An ordinary save would turn the present file into the backup. That file is now damaged, so the
  // backup must keep unit 2 while the new file gets unit 4.
  SaveWithUnit(4);
  EXPECT_EQ(ReadFile(Backup()), good);
  EXPECT_EQ(Read(ReadFile(SaveFile()))->currentUnit, 4);
}

TEST_F(UserDataTest, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  Load("kx1");
  SaveWithUnit(2);
  const std::string before = ReadFile(SaveFile());
  // A folder where the new file would be written makes the write fail as a full disk would.
  fs::create_directory(engine::Storage::TemporaryName(SaveFile().string()));
  Current().currentUnit = 3;
  // The earlier successful save logged "Userdata saved in", which would otherwise be found by the
  // check below.
  log->Clear();
  EXPECT_FALSE(UserDataManager::SaveUserData());
  EXPECT_TRUE(Logged(LogLevel::Info, "Saving userdata failed"));
  EXPECT_FALSE(LoggedStartingWith(LogLevel::Info, "Userdata saved in"));
  EXPECT_FALSE(UserDataManager::LastSaveError().empty());
  EXPECT_EQ(ReadFile(SaveFile()), before);
  EXPECT_EQ(Current().currentUnit, 3);  // the game goes on with the record in memory

  // The failure must not stick: once the obstacle is gone, the same record saves and the error
  // text is empty again.
  fs::remove(engine::Storage::TemporaryName(SaveFile().string()));
  EXPECT_TRUE(UserDataManager::SaveUserData());
  EXPECT_TRUE(UserDataManager::LastSaveError().empty());
}

TEST_F(UserDataTest, SavesThatCannotStartWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(UserDataTest&)> arrange;
  };
  const std::vector<Case> cases = {
      {"no record", [](UserDataTest&) { UserDataManager::ClearUserData(); }},
      {"record XML cannot hold",
       [](UserDataTest& t) { t.Current().bookId = std::string("kx\x02", 3); }},
      {"data folder is a file",
       [](UserDataTest& t) {
         // "plain" is a file, so the folder plain/data below it cannot be created.
         WriteFile(t.root / "plain", "x");
         UserDataManager::SetDataFolder((t.root / "plain" / "data").string());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last kind of arrangement moves the data folder, so each round sets it back before
    // loading. The load then also replaces a record that the previous round cleared or spoiled.
    UserDataManager::SetDataFolder(folder.string());
    Load("kx1");
    SaveWithUnit(2);
    const std::string before = ReadFile(SaveFile());
    c.arrange(*this);
    // The snapshot is taken after the arrangement, since that may itself add a file. From here on
    // the failed save must not add or remove anything.
    const auto tree = Tree(root);
    log->Clear();
    EXPECT_FALSE(UserDataManager::SaveUserData());
    EXPECT_TRUE(Logged(LogLevel::Info, "Saving userdata failed"));
    EXPECT_EQ(Tree(root), tree);
    EXPECT_EQ(ReadFile(SaveFile()), before);
  }
}

// ------------------------------------------------------------------ book ids as file names

TEST_F(UserDataTest, ABookIdThatCouldLeaveTheDataFolderIsRefusedAndNothingIsWritten) {
  // With this folder in place, "pk_/../../x" would really resolve outside the data folder.
  fs::create_directory(folder / "pk_");
  // The id "/../../victim" gives data/pk_/../../victimuserdata.dat. From pk_ the first ".." leads
  // to data and the second to root, so the path ends at this very file.
  WriteFile(root / "victimuserdata.dat", "someone else's file");
  // The literal with the zero byte is split because "\01" would be read as a single octal
  // character. The length of 4 keeps the zero and the 1 in the string. On some systems '\\' and
  // ':' also separate parts of a path, so they are refused along with '/'.
  const std::vector<std::string> bookIds = {"/../../escape",
                                            "/../../victim",
                                            "../kx1",
                                            "a/b",
                                            "a\\b",
                                            "..",
                                            "kx1\n",
                                            "c:d",
                                            std::string("kx\0"
                                                        "1",
                                                        4),
                                            "\x7f"};
  for (const std::string& bookId : bookIds) {
    SCOPED_TRACE(bookId);
    const auto tree = Tree(root);
    log->Clear();
    firstUse = loaded = 0;
    Load(bookId);
    EXPECT_TRUE(LoggedStartingWith(LogLevel::Error, "Refused book id"));
    EXPECT_EQ(firstUse, 1);  // the child can still play
    // For the id "/../../victim" a file does exist at the resolved path, so this answer must come
    // from refusing the id and not from a plain look at the disk.
    EXPECT_FALSE(UserDataManager::SaveAvailable());
    EXPECT_FALSE(UserDataManager::SaveUserData());
    EXPECT_TRUE(Logged(LogLevel::Info, "Saving userdata failed"));
    // Deleting builds a path from the book id as well, and must refuse it in the same way or it
    // would remove the other file.
    UserDataManager::DeleteUserData();
    EXPECT_EQ(Tree(root), tree);
  }
  // Tree compares names only, so the content is checked here to show that the file was not
  // overwritten in place.
  EXPECT_EQ(ReadFile(root / "victimuserdata.dat"), "someone else's file");
}

TEST_F(UserDataTest, AnEmptyBookIdIsAnOrdinaryFile) {
  Load("");
  EXPECT_TRUE(UserDataManager::SaveUserData());
  // With nothing between the fixed parts, "pk_" and "userdata.dat" simply meet.
  EXPECT_TRUE(fs::exists(folder / "pk_userdata.dat"));
  Load("");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(Current().bookId, "");
}

// ------------------------------------------------------------------ a lone backup

TEST_F(UserDataTest, ALoneBackupIsThePlayersProgressAndIsRestored) {
  Load("kx1");
  SaveWithUnit(4);
  SaveWithUnit(5);  // the file with unit 4 is the backup
  const std::string backup = ReadFile(Backup());
  fs::remove(SaveFile());

  log->Clear();
  loaded = firstUse = 0;
  Load("kx1");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(firstUse, 0);
  EXPECT_FALSE(log->Contains("Seems like first use"));
  EXPECT_EQ(Current().currentUnit, 4);
  // Restoring also puts the file back on disk, so the next save again has a previous file to keep
  // as its backup.
  EXPECT_EQ(ReadFile(SaveFile()), backup);
  // Two more saves keep the restored progress as the backup, never a new player.
  SaveWithUnit(6);
  // Following the units: the restored file holds 4, saving 6 makes 4 the backup, and saving 7
  // makes 6 the backup.
  SaveWithUnit(7);
  EXPECT_EQ(Read(ReadFile(Backup()))->currentUnit, 6);
}

TEST_F(UserDataTest, ADamagedLoneBackupIsKeptAsideBeforeSavesCouldReplaceIt) {
  WriteFile(Backup(), "<UserData><currentUnit>");
  Load("kx1");
  EXPECT_EQ(firstUse, 1);
  EXPECT_TRUE(log->Contains("Seems like first use"));
  EXPECT_EQ(ReadFile(Aside(1)), "<UserData><currentUnit>");
  SaveWithUnit(2);
  // The second save has a previous file to keep and so writes over the backup's name. The damaged
  // text survives because the load had already put it aside.
  SaveWithUnit(3);
  EXPECT_EQ(ReadFile(Aside(1)), "<UserData><currentUnit>");
}

// ------------------------------------------------------------------ a file that cannot be read

TEST_F(UserDataTest, AFileThatCannotBeReadIsLeftInPlaceAndNeverOverwritten) {
  // A file that cannot be read may still be good, unlike a damaged one, so it must be neither
  // moved nor replaced. The saves leave 9 in the file and 4 in the backup: with a readable backup
  // play goes on at unit 4, in the other two cases at a new player's unit 1.
  struct Case {
    const char* what;
    bool keepSaveFile;
    bool keepBackup;
    bool backupUnreadable;  // else the save file is
    int unitInPlay;         // the record the game plays on with, in memory
  };
  for (const Case& c : {Case{"with a good backup", true, true, false, 4},
                        Case{"without a backup", true, false, false, 1},
                        Case{"a lone backup", false, true, true, 1}}) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    // The notices live in the runtime and not in the folder, so they are cleared for each case.
    // Otherwise the single notice expected at the end would pile up.
    GameRuntime::State().notices = GameNotices();
    Load("kx1");
    SaveWithUnit(4);
    SaveWithUnit(9);
    if (!c.keepBackup) fs::remove(Backup());
    if (!c.keepSaveFile) fs::remove(SaveFile());
    // Files and their text are recorded before the fault is set, as the state that the load and
    // both saves must leave behind.
    const auto before = Tree(folder);
    const fs::path unreadable = c.backupUnreadable ? Backup() : SaveFile();
    const std::string file = ReadFile(unreadable);
    FailReadsOf(unreadable);

    log->Clear();
    loaded = firstUse = 0;
    Load("kx1");
    EXPECT_TRUE(Logged(LogLevel::Info, "Loading userdata failed, file cannot be read"));
    EXPECT_FALSE(log->Contains("file is corrupt"));
    // Which callback runs depends on the case, loaded with a good backup and firstUse without one,
    // but it must be exactly one of them.
    EXPECT_EQ(loaded + firstUse, 1);
    EXPECT_EQ(Current().currentUnit, c.unitInPlay);
    // One save might only shift the file into the backup and a second then overwrite it there, so
    // saving is tried twice.
    for (int i = 0; i < 2; ++i) {
      Current().currentUnit = 20 + i;
      EXPECT_FALSE(UserDataManager::SaveUserData());
    }
    EXPECT_TRUE(Logged(LogLevel::Info, "Saving userdata failed"));
    // The fault has to go before the next round, whose two preparing saves could not succeed with
    // it.
    engine::fileops::SetFaultHook({});
    EXPECT_EQ(Tree(folder), before);  // nothing moved aside, nothing new
    EXPECT_EQ(ReadFile(unreadable), file);
    EXPECT_EQ(NoticeReasons(), std::vector<std::string>{UserDataManager::kNoticeUnreadable});
  }
}

// ------------------------------------------------------------------ saves that can never work

TEST_F(UserDataTest, ASaveThatCannotBeKeptTellsTheGrownUpOnceAndPlayGoesOn) {
  struct Case {
    const char* what;
    std::string bookId;
    std::function<void(UserDataTest&)> arrange;
  };
  const std::vector<Case> cases = {
      {"a folder in place of the file", "kx1",
       [](UserDataTest& t) { fs::create_directory(t.SaveFile()); }},
      {"a data folder that cannot be written", "kx1",
       [](UserDataTest& t) {
         // The hook captures a copy of the path, so it does not depend on the fixture object.
         const fs::path folder = t.folder;
         engine::fileops::SetFaultHook([folder](engine::fileops::Operation operation,
                                                const std::string& path, std::string& error) {
           // Only writes directly inside the data folder fail. Reads still work, so the load sees
           // an ordinary empty folder and starts a new player.
           if (operation != engine::fileops::Operation::kWrite ||
               fs::path(path).parent_path() != folder)
             return false;
           error = "cannot create '" + path + "': Permission denied";
           return true;
         });
       }},
      {"a book id the save name refuses", "kx/1", [](UserDataTest&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all is needed because the first case leaves a folder under the save file's name. The
    // next line lifts the fault left by the second case.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    engine::fileops::SetFaultHook({});
    GameRuntime::State().notices = GameNotices();
    c.arrange(*this);
    Load(c.bookId);
    // The load logs at Info level too, and the list compared below must hold just the messages of
    // the three saves.
    log->Clear();
    for (int unit = 2; unit <= 4; ++unit) {
      Current().currentUnit = unit;
      EXPECT_FALSE(UserDataManager::SaveUserData());
    }
    EXPECT_EQ(log->Messages(LogLevel::Info), std::vector<std::string>(3, "Saving userdata failed"));
    // The three failed saves give three log lines but a single notice, so the grown-up is not told
    // again at each save.
    EXPECT_EQ(NoticeReasons(), std::vector<std::string>{UserDataManager::kNoticeNotKept});
    EXPECT_EQ(Current().currentUnit, 4);  // the record in memory plays on
  }
}

// ------------------------------------------------------------------ what is read can be saved

TEST_F(UserDataTest, ControlCharactersInTheBookIdAreDroppedOnReadingSoSavesWork) {
  // These references stand for U+0001, U+001F and U+001B, which the writer refuses. If the reader
  // kept them, the record would load but could never be saved again. Dropping the character turns
  // "kx", U+0001, "1" into "kx1".
  for (const std::string ref : {"&#1;", "&#x1F;", "&#27;"}) {
    SCOPED_TRACE(ref);
    WriteFile(SaveFile(),
              "<UserData><currentUnit>3</currentUnit><bookId>kx" + ref + "1</bookId></UserData>");
    log->Clear();
    Load("kx1");
    EXPECT_EQ(Current().bookId, "kx1");
    EXPECT_TRUE(LoggedStartingWith(LogLevel::Warning, "Userdata cleaned on reading: bookId"));
    ASSERT_TRUE(UserDataManager::SaveUserData()) << UserDataManager::LastSaveError();
    const auto back = Read(ReadFile(SaveFile()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bookId, "kx1");
    EXPECT_EQ(back->currentUnit, 3);
  }
  // The helper alone agrees with itself: its reading is always writable.
  const auto read = Read("<UserData><bookId>a&#2;b&#9;c</bookId></UserData>");
  ASSERT_TRUE(read);
  // U+0002 is dropped but U+0009 stays, because the tab is a control character that XML allows.
  EXPECT_EQ(read->bookId, "ab\tc");
  EXPECT_TRUE(SerialiseHelper::Serialise(*read));
}

// ------------------------------------------------------------------ a record from another book

TEST(UserDataFit, ValuesAndListsAreBroughtIntoTheBooksRange) {
  const auto list = [](std::size_t size, std::int32_t value) {
    return std::optional<std::vector<std::int32_t>>(std::vector<std::int32_t>(size, value));
  };
  struct Case {
    const char* what;
    // Both functions start from a copy of the same fitting record: one spoils it, the other
    // describes the result after fitting. An empty `expect` means that fitting must bring back the
    // original value.
    std::function<void(UserData&)> damage;
    std::function<void(UserData&)> expect;  // the fitted record, from a fitting one
    std::string change;
  };
  // The book has 6 units, and a unit may go up to 7, one past the last. Short lists grow with
  // zeros and long ones are cut: four finished units become 1,1,1,1,0,0, and 13 achievements
  // become 11. For values out of range, the message counts how many were changed.
  const std::vector<Case> cases = {
      {"negative unit", [](UserData& u) { u.currentUnit = -5; },
       [](UserData& u) { u.currentUnit = 1; }, "currentUnit -5 -> 1"},
      {"unit far beyond", [](UserData& u) { u.currentUnit = 2147483647; },
       [](UserData& u) { u.currentUnit = 7; }, "currentUnit 2147483647 -> 7"},
      {"stage 99", [](UserData& u) { u.currentStage = 99; },
       [](UserData& u) { u.currentStage = 3; }, "currentStage 99 -> 3"},
      {"negative bonus", [](UserData& u) { u.currentBonus = -1; },
       [](UserData& u) { u.currentBonus = 0; }, "currentBonus -1 -> 0"},
      {"book grew: more units", [&](UserData& u) { u.completedUnits = list(4, 1); },
       [](UserData& u) { u.completedUnits = std::vector<std::int32_t>{1, 1, 1, 1, 0, 0}; },
       "completedUnits 4 entries -> 6"},
      {"more achievements than the book", [&](UserData& u) { u.achievements = list(13, 0); },
       [](UserData&) {}, "achievements 13 entries -> 11"},
      {"no tutorial list", [](UserData& u) { u.tutorialStatus.reset(); }, [](UserData&) {},
       "tutorialStatus missing -> 5 zeros"},
      {"flag of 7", [&](UserData& u) { u.completedUnits = list(6, 7); },
       [&](UserData& u) { u.completedUnits = list(6, 1); },
       "completedUnits 6 values out of range clamped"},
      // The book id goes by the file's name; the map and the special words go by it.
      {"empty book id", [](UserData& u) { u.bookId = ""; }, [](UserData&) {},
       "bookId '' -> 'fixture'"},
      {"no book id", [](UserData& u) { u.bookId.reset(); }, [](UserData&) {},
       "bookId missing -> 'fixture'"},
      {"another book's id", [](UserData& u) { u.bookId = "Fixture"; }, [](UserData&) {},
       "bookId 'Fixture' -> 'fixture'"},
      {"negative best score", [&](UserData& u) { u.trophies = list(4, -3); },
       [&](UserData& u) { u.trophies = list(4, 0); }, "trophies 4 values out of range clamped"},
  };
  UserData fitting;
  fitting.InitialiseUser("fixture", 6, 11);
  fitting.currentUnit = 3;
  // A best score of 120 must pass unchanged, so trophies have a lower limit of 0 but are not held
  // to 1 as the completed-unit flags are.
  fitting.trophies = std::vector<std::int32_t>{120, 0, 0, 0};
  {
    // A record that already fits gives an empty list of changes and stays equal, so a caller can
    // take an empty list to mean that nothing was touched.
    UserData untouched = fitting;
    EXPECT_TRUE(untouched.FitToBook("fixture", 6, 11).empty());
    EXPECT_EQ(untouched, fitting);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserData record = fitting;
    c.damage(record);
    UserData expected = fitting;
    c.expect(expected);
    // The list must hold exactly one change, so each case may spoil a single field and fitting may
    // not report or alter another.
    EXPECT_EQ(record.FitToBook("fixture", 6, 11), std::vector<std::string>{c.change});
    EXPECT_EQ(PublicFields(record), PublicFields(expected));
  }
}

TEST_F(UserDataTest, AnOutOfRangeRecordIsFittedLoggedAndItsOriginalKeptOnlyThen) {
  UserData fitting;
  fitting.InitialiseUser("kx1", 6, 11);
  const std::string good = Text(SerialiseHelper::Serialise(fitting));
  WriteFile(SaveFile(), good);
  Load("kx1");
  UserDataManager::FitRecordToBook("kx1", 6, 11);
  EXPECT_FALSE(LoggedStartingWith(LogLevel::Warning, "Userdata brought into the book's range"));
  EXPECT_FALSE(fs::exists(Aside(1)));

  UserData wrong = fitting;
  wrong.currentStage = 99;
  wrong.completedUnits->resize(2);
  const std::string original = Text(SerialiseHelper::Serialise(wrong));
  WriteFile(SaveFile(), original);
  Load("kx1");
  UserDataManager::FitRecordToBook("kx1", 6, 11);
  // After the first call the values lie in range, so the second must not keep another copy; a file
  // under number 2 would give a repeat away.
  UserDataManager::FitRecordToBook("kx1", 6, 11);  // a second call finds nothing more to do
  EXPECT_TRUE(Logged(LogLevel::Warning,
                     "Userdata brought into the book's range: currentStage 99 -> 3; "
                     "completedUnits 2 entries -> 6"));
  // The copy set aside is the file as it was before fitting, with stage 99 and two units, so the
  // old values are not lost when the fitted record is saved.
  EXPECT_EQ(ReadFile(Aside(1)), original);
  EXPECT_FALSE(fs::exists(Aside(2)));
  UserData expected = *Read(good);
  // The stage goes to the nearest allowed value, not back to the start. The unit list, cut to two
  // zeros, grows back to six and so equals the good record's list.
  expected.currentStage = 3;
  EXPECT_EQ(PublicFields(Current()), PublicFields(expected));
}

// ------------------------------------------------------------------ size

TEST_F(UserDataTest, AFileOverTheSizeCapIsTreatedAsDamagedWithoutReadingIt) {
  // Well-formed, so only the cap can refuse it.
  std::string big = "<UserData><currentUnit>4</currentUnit><!--";
  // The comment alone is as long as the cap, so the tags around it push the file over.
  big.append(UserDataManager::kMaxSaveFileBytes, 'x');
  big += "--></UserData>";
  WriteFile(SaveFile(), big);
  Load("kx1");
  EXPECT_TRUE(Logged(LogLevel::Info, "Loading userdata failed, file is corrupt"));
  EXPECT_TRUE(LoggedStartingWith(LogLevel::Warning, "storage: cannot read"));
  EXPECT_EQ(firstUse, 1);
  // The oversized file is set aside whole, at its full length.
  EXPECT_EQ(fs::file_size(Aside(1)), big.size());
  // Damaged, not unreadable: the grown-up is told it was set aside, not that saves fail.
  ASSERT_EQ(GameRuntime::Notices().All().size(), 1u);
  EXPECT_EQ(GameRuntime::Notices().All()[0].reason, UserDataManager::kNoticeSetAside);
}

}  // namespace
