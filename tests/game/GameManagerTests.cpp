// The content files that fill GameManager at boot: settings, level list,
// achievements and special words — what each parse keeps, and how a missing,
// mis-shaped or broken file is reported.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DataParser.h"
#include "core/GameManager.h"
#include "engine/app/Application.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/CaptureLogSink.h"
#include "runtime/GameRuntime.h"

namespace {

// The bytes go in exactly as written, so carriage returns and line feeds reach the parser
// unchanged. When a test passes Text(...).get() directly, the temporary asset lives only until
// that statement ends, which is long enough for the parse call and no longer.
std::shared_ptr<engine::TextAsset> Text(const std::string& name, const std::string& text) {
  return engine::TextAsset::FromBytes(name, name + ".txt",
                                      std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The body is inserted as it stands, so an empty body gives a well-formed plist with no root
// value, and another version string gives a document that differs from a good one only in its
// version.
std::string Plist(const std::string& body, const std::string& version = "1.0") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"" + version + "\">\n" +
         body + "\n</plist>\n";
}

// Neither the key nor the value is escaped, so a text holding an ampersand or an angle bracket
// would change the XML around it.
std::string Str(const std::string& key, const std::string& value) {
  return "<key>" + key + "</key><string>" + value + "</string>";
}
// The value is text and not an int, so a test can write a number that a 32-bit integer cannot
// hold, such as 4294967296.
std::string Int(const std::string& key, const std::string& value) {
  return "<key>" + key + "</key><integer>" + value + "</integer>";
}

// Eight entries with seven different numbers, so a value stored under the wrong key shows up. The
// spaces around the book name are there to prove that it is not trimmed, and the negative tier
// shows that a score may lie below zero.
const std::string kGoodSettings =
    "<dict>" + Str("Book", "  KX Book One ") + Int("review_score_tire1", "10") +
    Int("review_score_tire2", "20") + Int("review_score_tire3", "35") +
    Int("review_score_tire4", "-4") + Int("stage_b_time_duration", "90") +
    Int("stage_c_time_duration", "60") + Int("unused_setting", "7") + "</dict>";

// Builds one complete entry with all six fields, for use inside an array. Tests that need a broken
// entry write the dict by hand instead.
std::string AchievementDict(int id, const std::string& name, int points, int speed, int complete,
                            const std::string& description) {
  return "<dict>" + Int("id", std::to_string(id)) + Str("name", name) +
         Int("points", std::to_string(points)) + Int("speed", std::to_string(speed)) +
         Int("complete", std::to_string(complete)) + Str("description", description) + "</dict>";
}

// Gives each test its own application with one scene, the manager to inspect and a log that starts
// empty. A test feeds text to the parser and then reads the result from the manager's fields, as
// the parse calls themselves return nothing that is checked.
struct GameManagerTest : ::testing::Test {
  GameManagerTest() {
    app.GetLog().AddSink(log);
    GameRuntime::Attach(&app);
    app.GetWorld().CreateScene("Splash");
    manager = GameManager::Instance();
    // Drops whatever the setup logged, so that the tests can compare the complete list of messages
    // with what their parses produced.
    log->Clear();
  }
  // A destructor's body runs before its members are destroyed, so the runtime lets go of the
  // application while it still exists.
  ~GameManagerTest() override { GameRuntime::Attach(nullptr); }

  // Declared before the application, so the sink exists when the constructor adds it and this
  // reference is released only after the application is gone.
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::Application app;
  GameManager* manager = nullptr;
  DataParser parser;
};

// The file spells its keys "tire" while the checks look them up through the manager's TIER
// constants, so this also ties each file key to its constant: the 35 under review_score_tire3 must
// be found under REVIEW_SCORE_TIER3.
TEST_F(GameManagerTest, SettingsKeepTheBookAsReadAndTheSixNumbersBoxed) {
  parser.ParseSettings(Text("settings", Plist(kGoodSettings)).get());

  ASSERT_EQ(manager->settings.size(), 7u);  // the unused key is not stored
  EXPECT_EQ(manager->settings.at("Book").AsText(), "  KX Book One ");
  const std::vector<std::pair<std::string_view, std::int32_t>> numbers = {
      {GameManager::REVIEW_SCORE_TIER1, 10}, {GameManager::REVIEW_SCORE_TIER2, 20},
      {GameManager::REVIEW_SCORE_TIER3, 35}, {GameManager::REVIEW_SCORE_TIER4, -4},
      {GameManager::STAGEB_TIME, 90},        {GameManager::STAGEC_TIME, 60}};
  for (const auto& [key, number] : numbers) {
    SCOPED_TRACE(std::string(key));
    const auto found = manager->settings.find(key);
    // Must end the test when the key is absent, because the lines below dereference the iterator.
    ASSERT_NE(found, manager->settings.end());
    EXPECT_TRUE(found->second.IsInteger());
    EXPECT_EQ(found->second.AsInt32(), number);
    // A number must not also be readable as text; AsText gives a result that tests as false for
    // it.
    EXPECT_FALSE(found->second.AsText());
  }
  EXPECT_TRUE(log->Messages().empty());  // a good parse is silent
}

// A document the reader refuses counts as no file: logged, and the field is
// left empty even when an earlier parse had filled it.
TEST_F(GameManagerTest, AFileThatIsNotTheExpectedPlistGivesNoFileAndAnEmptyField) {
  // Serves twice: as the good achievements file, and as the document of the wrong root kind for
  // the settings, which need a dict where the other two parses need an array.
  const std::string achievementsArray =
      "<array>" + AchievementDict(1, "A", 1, 1, 1, "d") + "</array>";
  const std::string specialArray = "<array><dict>" + Str("key", "k") + Str("book", "b") +
                                   Str("spell", "s") + Str("sound", "o") + "</dict></array>";
  // One row holds a text for each of the three parsers, all refused for the same reason.
  struct Case {
    const char* what;
    std::string settings, achievements, specialWords;
  };
  const std::vector<Case> cases = {
      {"root of the other kind", Plist(achievementsArray), Plist(kGoodSettings),
       Plist(kGoodSettings)},
      {"version 2.0", Plist(kGoodSettings, "2.0"), Plist(achievementsArray, "2.0"),
       Plist(specialArray, "2.0")},
      {"no version", "<plist>" + kGoodSettings + "</plist>",
       "<plist>" + achievementsArray + "</plist>", "<plist>" + specialArray + "</plist>"},
      {"last node not plist", kGoodSettings, achievementsArray, specialArray},
      {"empty plist", Plist(""), Plist(""), Plist("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from filled fields, and the assertions below confirm it. Without them an
    // empty field at the end could simply mean that nothing had ever been stored.
    parser.ParseSettings(Text("settings", Plist(kGoodSettings)).get());
    parser.ParseAchievements(Text("achievements", Plist(achievementsArray)).get());
    parser.ParseSpecialWords(Text("specialword", Plist(specialArray)).get());
    ASSERT_FALSE(manager->settings.empty());
    ASSERT_FALSE(manager->achievements.empty());
    ASSERT_FALSE(manager->specialWords.empty());
    // The good parses are over, so the three messages expected below can only come from the
    // refused documents.
    log->Clear();

    // No try block surrounds these calls, because a refused document must return normally. Text
    // that is not well-formed XML is different: it throws, as the "settings not XML" case in a
    // later test shows.
    parser.ParseSettings(Text("settings", c.settings).get());
    parser.ParseAchievements(Text("achievements", c.achievements).get());
    parser.ParseSpecialWords(Text("specialword", c.specialWords).get());
    EXPECT_TRUE(manager->settings.empty());
    EXPECT_TRUE(manager->achievements.empty());
    EXPECT_TRUE(manager->specialWords.empty());
    EXPECT_EQ(log->Messages(engine::LogLevel::Info),
              (std::vector<std::string>{"No file", "No file", "No file"}));
  }
}

// A null asset must be accepted without a throw by all four parses, the level list included, and
// each must log exactly one message.
TEST_F(GameManagerTest, NoAssetAtAllIsNoFileForEveryParse) {
  parser.ParseSettings(nullptr);
  parser.ParseLevelData(nullptr);
  parser.ParseAchievements(nullptr);
  parser.ParseSpecialWords(nullptr);
  EXPECT_TRUE(manager->settings.empty());
  EXPECT_TRUE(manager->LevelData().empty());
  EXPECT_TRUE(manager->achievements.empty());
  EXPECT_TRUE(manager->specialWords.empty());
  EXPECT_EQ(log->Messages(), std::vector<std::string>(4, "No file"));
}

// Broken content stops the parse with an error that names the file and the
// entry, so the boot can tell the grown-up what is wrong.
TEST_F(GameManagerTest, AValueOfTheWrongTypeStopsTheParseWithTheFileAndEntry) {
  // Varies only the tier 2 and book entries and keeps the rest valid, so the named entry is the
  // only possible cause of the error. An empty string leaves the entry out altogether.
  auto settingsWith = [](const std::string& tier2, const std::string& bookEntry) {
    return Plist("<dict>" + bookEntry + Int("review_score_tire1", "1") + tier2 +
                 Int("review_score_tire3", "3") + Int("review_score_tire4", "4") +
                 Int("stage_b_time_duration", "5") + Int("stage_c_time_duration", "6") + "</dict>");
  };
  const std::string book = Str("Book", "kx1");
  // Placed before a broken entry, this makes the broken one "entry 1": the error messages count
  // entries from zero.
  const std::string good = AchievementDict(1, "First", 1, 2, 3, "d");
  // The file name has two uses: it names the asset, and so must appear in the message, and it
  // tells the final checks which field has to end up empty.
  struct Case {
    const char* what;
    std::function<void(DataParser&, const engine::TextAsset*)> parse;
    std::string file, text;
    std::vector<std::string> named;  // parts the message must contain
  };
  const std::string specialArray = "<array><dict>" + Str("key", "k") + Str("book", "b") +
                                   Str("spell", "s") + Str("sound", "o") + "</dict></array>";
  // These wrappers give the three parse methods one signature, so the table can choose the parser
  // for each row.
  const auto settings = [](DataParser& p, const engine::TextAsset* a) { p.ParseSettings(a); };
  const auto achievements = [](DataParser& p, const engine::TextAsset* a) {
    p.ParseAchievements(a);
  };
  const auto special = [](DataParser& p, const engine::TextAsset* a) { p.ParseSpecialWords(a); };
  // 4294967296 is 2 to the power 32, so it must be rejected and not wrapped round to 0; its
  // message is checked for the number itself. The two stage times carry a range rule on top of the
  // type: 0 and -70 are proper integers but lie below the minimum of 1, while a tier score has no
  // such limit in these tests.
  const std::vector<Case> cases = {
      {"tier as text",
       settings,
       "settings",
       settingsWith(Str("review_score_tire2", "20"), book),
       {"settings", "review_score_tire2"}},
      {"tier as real",
       settings,
       "settings",
       settingsWith("<key>review_score_tire2</key><real>2.5</real>", book),
       {"settings", "review_score_tire2"}},
      {"tier missing",
       settings,
       "settings",
       settingsWith("", book),
       {"settings", "review_score_tire2"}},
      {"book as integer",
       settings,
       "settings",
       settingsWith(Int("review_score_tire2", "2"), Int("Book", "1")),
       {"settings", "Book"}},
      {"tier beyond 32 bits",
       settings,
       "settings",
       settingsWith(Int("review_score_tire2", "4294967296"), book),
       {"settings", "4294967296"}},
      {"stage 2 time of 0",
       settings,
       "settings",
       Plist("<dict>" + book + Int("review_score_tire1", "1") + Int("review_score_tire2", "2") +
             Int("review_score_tire3", "3") + Int("review_score_tire4", "4") +
             Int("stage_b_time_duration", "0") + Int("stage_c_time_duration", "6") + "</dict>"),
       {"settings:", "stage_b_time_duration", "is 0", "at least 1"}},
      {"stage 3 time below 0",
       settings,
       "settings",
       Plist("<dict>" + book + Int("review_score_tire1", "1") + Int("review_score_tire2", "2") +
             Int("review_score_tire3", "3") + Int("review_score_tire4", "4") +
             Int("stage_b_time_duration", "5") + Int("stage_c_time_duration", "-70") + "</dict>"),
       {"settings:", "stage_c_time_duration", "is -70"}},
      {"settings not XML",
       settings,
       "settings",
       "<plist version=\"1.0\"><dict>",
       {"settings", "not XML"}},
      {"achievement speed as real",
       achievements,
       "achievements",
       Plist("<array>" + good + "<dict><key>id</key><integer>2</integer>" + Str("name", "n") +
             Int("points", "1") + "<key>speed</key><real>1.5</real>" + Int("complete", "1") +
             Str("description", "d") + "</dict></array>"),
       {"achievements", "entry 1", "speed"}},
      {"achievement name as integer",
       achievements,
       "achievements",
       Plist("<array><dict>" + Int("id", "1") + Int("name", "5") + Int("points", "1") +
             Int("speed", "1") + Int("complete", "1") + Str("description", "d") +
             "</dict></array>"),
       {"achievements", "entry 0", "name"}},
      {"achievement not a dict",
       achievements,
       "achievements",
       Plist("<array>" + good + "<string>oops</string></array>"),
       {"achievements", "entry 1"}},
      {"special word without spell",
       special,
       "specialword",
       Plist("<array><dict>" + Str("key", "k") + Str("book", "b") + Str("sound", "s") +
             "</dict></array>"),
       {"specialword", "entry 0", "spell"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled first: a parse that stops must not leave the old content behind.
    parser.ParseSettings(
        Text("settings", settingsWith(Int("review_score_tire2", "2"), book)).get());
    parser.ParseAchievements(Text("achievements", Plist("<array>" + good + "</array>")).get());
    parser.ParseSpecialWords(Text("specialword", Plist(specialArray)).get());
    // Held in a variable because the parser receives only a raw pointer to it.
    const auto asset = Text(c.file, c.text);
    try {
      c.parse(parser, asset.get());
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "the parse completed";
    } catch (const std::runtime_error& error) {
      // Each part is searched for separately, which leaves the wording and the order of the
      // message free. An exception that is not a runtime_error is not caught here and fails the
      // test.
      for (const std::string& part : c.named)
        EXPECT_NE(std::string(error.what()).find(part), std::string::npos)
            << error.what() << " lacks " << part;
    }
    // Only the field of the failing file is emptied; the other two keep what was filled in above.
    // For "achievement not a dict" entry 0 was good, yet the list must be empty: no partial result
    // is kept.
    EXPECT_EQ(manager->settings.empty(), c.file == "settings");
    EXPECT_EQ(manager->achievements.empty(), c.file == "achievements");
    EXPECT_EQ(manager->specialWords.empty(), c.file == "specialword");
  }
}

// The four numbers within an entry always differ, so swapped fields are noticed. Entry 3, for
// example, has id 97, points 30, speed 4 and complete 23.
TEST_F(GameManagerTest, ElevenAchievementsComeInFileOrderAndAReparseReplacesThem) {
  std::string entries;
  for (int i = 0; i < 11; ++i) {
    // Ids run backwards so that file order, not id order, is what is kept.
    entries += AchievementDict(100 - i, "Name " + std::to_string(i), 10 * i, i + 1, 20 + i,
                               "About " + std::to_string(i));
  }
  const auto asset = Text("achievements", Plist("<array>" + entries + "</array>"));
  parser.ParseAchievements(asset.get());
  // The second parse of the same asset must replace the list: appending would give 22 entries and
  // not 11.
  parser.ParseAchievements(asset.get());

  ASSERT_EQ(manager->achievements.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const Achievement expected{100 - i, "Name " + std::to_string(i), 10 * i, i + 1,
                               20 + i,  "About " + std::to_string(i)};
    EXPECT_EQ(manager->achievements[static_cast<std::size_t>(i)], expected);
  }
  EXPECT_TRUE(log->Messages().empty());
}

// The file lists the fields in another order than the struct, so they must be matched by key and
// not by position. The unknown "extra" key is ignored without a message.
TEST_F(GameManagerTest, SpecialWordsKeepEachFieldAndAnEmptyFileIsSilent) {
  parser.ParseSpecialWords(
      Text("specialword",
           Plist("<array><dict>" + Str("sound", "colour_uk") + Str("spell", "colour") +
                 Str("book", "KX1") + Str("key", "color") + Str("extra", "x") + "</dict></array>"))
          .get());
  ASSERT_EQ(manager->specialWords.size(), 1u);
  EXPECT_EQ(manager->specialWords[0], (SpecialWord{"color", "KX1", "colour", "colour_uk"}));

  // An array without entries is a valid document: it clears the earlier word and logs nothing,
  // whereas a plist with no root at all is reported as "No file".
  parser.ParseSpecialWords(Text("specialword", Plist("<array/>")).get());
  EXPECT_TRUE(manager->specialWords.empty());
  EXPECT_TRUE(log->Messages().empty());
}

TEST_F(GameManagerTest, TheLevelListIsSplitAtLineFeedsAndLosesOnlyItsCarriageReturns) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  // The text is cut at each line feed, then one carriage return at most is taken from the end of
  // each piece. "a\r\r\nb\r" is cut into "a\r\r" and "b\r", which become "a\r" and "b". A final
  // line feed adds no further line, yet the list is never empty: both the empty text and a lone
  // line feed give one empty line.
  const std::vector<Case> cases = {
      {"CRLF, no break after the last line",
       "header\r\n1,Unit 1,cat\r\n2,Review 1,dog",
       {"header", "1,Unit 1,cat", "2,Review 1,dog"}},
      {"plain line feeds keep every last letter", "h\nx,cat\ny,dog", {"h", "x,cat", "y,dog"}},
      {"a break after the last line makes no empty unit", "a\r\nb\r\n", {"a", "b"}},
      {"only one carriage return goes", "a\r\r\nb\r", {"a\r", "b"}},
      {"an empty line inside", "a\n\n b ", {"a", "", " b "}},
      {"a lone carriage return stays inside its line", "a\rb\nc", {"a\rb", "c"}},
      {"empty text", "", {""}},
      {"a lone line break", "\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three lines are loaded first, so a parse that appended to the list, or left it alone for an
    // empty text, would fail the comparison.
    parser.ParseLevelData(Text("zbLevel", "junk\nfrom\nbefore").get());
    parser.ParseLevelData(Text("zbLevel", c.text).get());
    EXPECT_EQ(manager->LevelData(), c.lines);
  }
  // Splitting says nothing; only the course read from these odd lines does.
  for (const std::string& message : log->Messages())
    EXPECT_EQ(message.rfind("Level list line ", 0), 0u) << message;
}

}  // namespace
