// Storage and property lists: files by name in the data folder, replaces that
// survive a crash at the worst moment, and plists written by another tool read
// back exactly, with broken ones told apart by what is wrong.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/io/FolderLock.h"
#include "engine/io/PlistValue.h"
#include "engine/io/PropertyList.h"
#include "engine/io/Storage.h"

namespace engine {
// Readable failures: gtest would otherwise print the variant's bytes.
void PrintTo(const PlistValue& value, std::ostream* out) { *out << value.DebugString(); }
// Wraps a copy of the dict in a value so that both overloads print through the same DebugString.
// gtest finds PrintTo by argument-dependent lookup, so the overloads have to stay in namespace
// engine, outside the test namespace.
void PrintTo(const PlistDict& dict, std::ostream* out) {
  *out << PlistValue::Dict(dict).DebugString();
}
}  // namespace engine

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Opens in binary so the bytes come back unchanged. A file that is missing or cannot be opened
// gives an empty string, the same as an empty file, so callers compare with text that is not
// empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns a string. When the fixture is missing the result is empty, which the parser refuses
// as not XML, so the caller's own ASSERT then ends the test.
std::string Fixture(const std::string& name) {
  const fs::path path = fs::path(WW_SOURCE_DIR) / "tests" / "fixtures" / "plist" / name;
  EXPECT_TRUE(fs::is_regular_file(path)) << path;
  return ReadFile(path);
}

// Small builders so an expected tree reads like the script that wrote it.
PlistValue S(std::string text) { return PlistValue::String(std::move(text)); }
PlistValue I(std::int32_t number) { return PlistValue::Integer(number); }
PlistValue R(float number) { return PlistValue::Real(number); }
PlistValue B(bool flag) { return PlistValue::Boolean(flag); }
PlistValue A(PlistArray items) { return PlistValue::Array(std::move(items)); }
// Entries go in one by one through Set, so the dict has the order of the list. A key listed twice
// would replace its first value in place and leave one entry, so this cannot be used to build
// duplicates.
PlistDict MakeDict(std::vector<std::pair<std::string, PlistValue>> entries) {
  PlistDict dict;
  for (auto& [key, value] : entries) dict.Set(key, std::move(value));
  return dict;
}
PlistValue D(std::vector<std::pair<std::string, PlistValue>> entries) {
  return PlistValue::Dict(MakeDict(std::move(entries)));
}

// The comma operator grows both halves in one step. A depth of 2 gives
// <array><array></array></array>, where the innermost array is empty, and a depth of 0 gives an
// empty string.
std::string NestedArrays(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) open += "<array>", close += "</array>";
  return open + close;
}

// Looks at messages logged at the Error level alone, so a fragment that appears in a warning does
// not count.
bool LogHas(const CaptureLogSink& capture, const std::string& fragment) {
  for (const auto& message : capture.Messages(LogLevel::Error))
    if (message.find(fragment) != std::string::npos) return true;
  return false;
}

std::string Plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
         "\n</plist>\n";
}

// ------------------------------------------------------------------ fixtures from plistlib

// Dict equality compares entries in order, so these also show the order is kept.
TEST(PropertyList, ReadsSettingsDictWrittenByAnotherTool) {
  PlistDict settings;
  ASSERT_TRUE(PropertyList::ReadDict(Fixture("settings.plist"), settings));
  EXPECT_EQ(settings, MakeDict({{"Book", S("Book 2: At the Farm")},
                                {"review_score_tire1", I(3)},
                                {"review_score_tire2", I(5)},
                                {"review_score_tire3", I(8)},
                                {"review_score_tire4", I(12)},
                                {"review_score_tire5", I(20)},
                                {"review_score_tire6", I(0)}}));
  // The getters return an optional, which compares equal to a plain value only when it holds one.
  EXPECT_EQ(settings.GetString("Book"), "Book 2: At the Farm");
  EXPECT_EQ(settings.GetInt32("review_score_tire5"), 20);
  // A key that exists with another type gives the same empty answer as a key that is not there,
  // which the next line asks for. A caller cannot tell the two apart from GetInt32 alone.
  EXPECT_EQ(settings.GetInt32("Book"), std::nullopt);
  EXPECT_EQ(settings.GetInt32("review_score_tire7"), std::nullopt);
}

TEST(PropertyList, ReadsArraysOfDictsWrittenByAnotherTool) {
  PlistArray achievements;
  ASSERT_TRUE(PropertyList::ReadArray(Fixture("achievements.plist"), achievements));
  // The reals 0.5, 2.25 and 1.0 have exact binary forms, so comparing them for equality does not
  // depend on rounding. The last description holds an ampersand, quotes and a less-than sign,
  // which have to arrive as plain characters rather than as markup.
  EXPECT_EQ(achievements,
            (PlistArray{D({{"id", S("first_word")},
                           {"name", S("First Word")},
                           {"points", I(10)},
                           {"speed", R(0.5f)},
                           {"complete", B(true)},
                           {"description", S("Find your first word.")}}),
                        D({{"id", S("quick_hands")},
                           {"name", S("Quick Hands")},
                           {"points", I(25)},
                           {"speed", R(2.25f)},
                           {"complete", B(false)},
                           {"description", S("Match five cards in under 10 seconds.")}}),
                        D({{"id", S("bookworm")},
                           {"name", S("Bookworm")},
                           {"points", I(100)},
                           {"speed", R(1.0f)},
                           {"complete", B(false)},
                           {"description", S("Finish every unit of the book & say \"hi\" <3")}})}));

  PlistArray words;
  ASSERT_TRUE(PropertyList::ReadArray(Fixture("special_words.plist"), words));
  EXPECT_EQ(words,
            (PlistArray{
                D({{"word", S("apple")}, {"picture", S("apple_card")}, {"sound", S("apple_say")}}),
                D({{"word", S("ice cream")},
                   {"picture", S("ice_cream_card")},
                   {"sound", S("ice_cream_say")}}),
                D({{"word", S("café")}, {"picture", S("cafe_card")}, {"sound", S("cafe_say")}}),
            }));
}

TEST(PropertyList, ReadsEveryValueTypeWrittenByAnotherTool) {
  // Holds each byte value from 0 to 255 once, so a decoder that stops at a zero byte or treats
  // high bytes as signed is noticed. As 256 is 85 groups of three plus one byte, its base64 form
  // also ends in two pad characters.
  PlistBytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // Each date carries both its text and its seconds since 1970, so both have to match: one second
  // after leap_day is midnight on 1 March, 1709251200. int_min is written as a subtraction because
  // 2147483648 does not fit an int literal. The last two keys are out of alphabetical order, so a
  // reader that sorts keys fails the comparison.
  const PlistDict expected = MakeDict({
      {"text", S("plain text")},
      {"empty_text", S("")},
      {"spaces", S("   ")},
      {"unicode", S("Grüße, 你好, здравствуй 🦊")},
      {"markup", S("<b>&amp; stays text</b>")},
      {"lines", S("one\ntwo\n")},
      {"zero", I(0)},
      {"negative", I(-42)},
      {"int_max", I(2147483647)},
      {"int_min", I(-2147483647 - 1)},
      {"real", R(0.1f)},
      {"negative_real", R(-2.5f)},
      {"big_real", R(1e10f)},
      {"whole_real", R(3.0f)},
      {"yes", B(true)},
      {"no", B(false)},
      {"date", PlistValue::Date({"2026-12-23T10:00:00Z", 1798020000})},
      {"epoch", PlistValue::Date({"1970-01-01T00:00:00Z", 0})},
      {"leap_day", PlistValue::Date({"2024-02-29T23:59:59Z", 1709251199})},
      {"data", PlistValue::Data(all)},
      {"short_data", PlistValue::Data({'a', 'b'})},
      {"empty_data", PlistValue::Data({})},
      {"empty_array", A({})},
      {"empty_dict", D({})},
      {"nested", A({I(1), S("two"),
                    A({R(3.5f), D({{"deep", A({B(true), D({{"deepest", S("end")}})})}})}), D({})})},
      {"z_not_sorted", S("keys keep the written order")},
      {"a_last", S("so this one comes last")},
  });
  PlistValue root;
  PlistError error;
  ASSERT_TRUE(PropertyList::Parse(Fixture("every_type.plist"), root, error)) << error.ToString();
  // AsDict returns a null pointer for any other type, so this has to be an ASSERT: the next line
  // dereferences the pointer.
  ASSERT_TRUE(root.IsDict());
  EXPECT_EQ(*root.AsDict(), expected);
  EXPECT_EQ(error.kind, PlistErrorKind::None);
}

// ------------------------------------------------------------------ typed accessors

TEST(PlistValue, EachAccessorAnswersOnlyForItsOwnType) {
  // One value for each type that the loop asks about. Each value goes through all eight pairs of
  // checks, so a new type needs an entry here as well as its own pair in the loop.
  const std::vector<PlistValue> values = {S("x"),
                                          I(7),
                                          R(1.5f),
                                          B(true),
                                          PlistValue::Date({"2026-12-23T10:00:00Z", 1798020000}),
                                          PlistValue::Data({1, 2}),
                                          D({{"k", I(1)}}),
                                          A({I(1)})};
  for (const PlistValue& value : values) {
    SCOPED_TRACE(value.DebugString());
    // The expected answers are derived from Type(), so no table is needed. For I(7) only IsInteger
    // and AsInt32 may answer; AsReal has to stay empty, which means an integer is not widened to a
    // real, and AsBool does not read it as true.
    const PlistType type = value.Type();
    EXPECT_EQ(value.IsString(), type == PlistType::String);
    EXPECT_EQ(value.AsString().has_value(), type == PlistType::String);
    EXPECT_EQ(value.IsInteger(), type == PlistType::Integer);
    EXPECT_EQ(value.AsInt32().has_value(), type == PlistType::Integer);
    EXPECT_EQ(value.IsReal(), type == PlistType::Real);
    EXPECT_EQ(value.AsReal().has_value(), type == PlistType::Real);
    EXPECT_EQ(value.IsBoolean(), type == PlistType::Boolean);
    EXPECT_EQ(value.AsBool().has_value(), type == PlistType::Boolean);
    EXPECT_EQ(value.IsDate(), type == PlistType::Date);
    EXPECT_EQ(value.AsDate() != nullptr, type == PlistType::Date);
    EXPECT_EQ(value.IsData(), type == PlistType::Data);
    EXPECT_EQ(value.AsData() != nullptr, type == PlistType::Data);
    EXPECT_EQ(value.IsDict(), type == PlistType::Dict);
    EXPECT_EQ(value.AsDict() != nullptr, type == PlistType::Dict);
    EXPECT_EQ(value.IsArray(), type == PlistType::Array);
    EXPECT_EQ(value.AsArray() != nullptr, type == PlistType::Array);
  }
}

TEST(PlistValue, DictSetReplacesInPlaceAndKeepsOrder) {
  // The first Set below changes the type of "b" from integer to string as well as its value, and
  // "b" still comes first. "c" is new and goes to the end, which gives b, a, c.
  PlistDict dict = MakeDict({{"b", I(1)}, {"a", I(2)}});
  dict.Set("b", S("again"));
  dict.Set("c", B(false));
  EXPECT_EQ(dict.Keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(dict.GetString("b"), "again");
  EXPECT_EQ(dict.GetBool("c"), false);
  // "a" holds an integer, so asking for a dict gives null instead of an empty dict.
  EXPECT_EQ(dict.GetDict("a"), nullptr);
}

// ------------------------------------------------------------------ accepted forms

struct AcceptedCase {
  // Shown by SCOPED_TRACE when a check in the loop fails, so it should be different for each case.
  const char* name;
  std::string body;  // the value inside <plist>
  PlistValue expected;
};

TEST(PropertyList, AcceptsTheFormsWritersUse) {
  // Once its spaces, tab and line break are dropped, the broken base64 reads YWJjZA==. YWJj
  // decodes to abc, and ZA== gives the single byte d. The integer case allows spaces around the
  // number and a leading plus, and the empty key case shows that a key of no characters is still a
  // key.
  const std::vector<AcceptedCase> cases = {
      {"cdata string", "<string><![CDATA[a <b> & c]]></string>", S("a <b> & c")},
      {"escaped string", "<string>&lt;&amp;&gt;&quot;&apos;&#233;&#x1F98A;</string>",
       S("<&>\"'é🦊")},
      {"comment in dict", "<dict><!-- note --><key>a</key><integer>1</integer></dict>",
       D({{"a", I(1)}})},
      {"integer with spaces and plus", "<integer> +17 </integer>", I(17)},
      {"base64 broken anywhere", "<data>Y W\nJ j\tZA =  =</data>",
       PlistValue::Data({'a', 'b', 'c', 'd'})},
      {"base64 one pad", "<data>YWJjZGU=</data>", PlistValue::Data({'a', 'b', 'c', 'd', 'e'})},
      {"empty string element", "<string/>", S("")},
      {"real exponent", "<real>-1.5e-3</real>", R(-1.5e-3f)},
      {"empty key", "<dict><key></key><true/></dict>", D({{"", B(true)}})},
      {"nested to the limit", NestedArrays(PropertyList::kMaxDepth),
       [] {
         // The innermost empty array is already one level, so the loop starts at 1 and wraps it
         // kMaxDepth - 1 times. With a limit of 3 that would be two wraps and three levels, the
         // same tree that NestedArrays(3) writes out.
         PlistValue value = A({});
         for (int i = 1; i < PropertyList::kMaxDepth; ++i) value = A({value});
         return value;
       }()},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlistValue root;
    PlistError error;
    ASSERT_TRUE(PropertyList::Parse(Plist(c.body), root, error)) << error.ToString();
    EXPECT_EQ(root, c.expected);
  }
}

TEST(PropertyList, AcceptsDoctypeButNeverResolvesEntities) {
  // A local file an external entity points at; its content must never show up.
  const fs::path secretFile =
      fs::temp_directory_path() / ("ww_io_secret_" + std::to_string(::getpid()) + ".txt");
  { std::ofstream(secretFile) << "SECRET-CONTENT"; }
  // The process id in the file name keeps test programs running at the same time from writing or
  // removing each other's file.
  const std::string uri = "file://" + secretFile.string();
  // Three ways in: an entity declared in the document that names the file, an external document
  // type at the file's address, and an entity built from another one. If the last were expanded,
  // &xx; would become the content of x twice over.
  const std::vector<std::pair<std::string, std::string>> documents = {
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n  <!ENTITY xxe SYSTEM \"" + uri +
           "\">\n]>\n<plist "
           "version=\"1.0\"><dict><key>a</key><string>&xxe;</string></dict></plist>",
       "&xxe;"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"" + uri +
           "\">\n<plist version=\"1.0\"><dict><key>a</key><string>&xxe;</string></dict></plist>",
       "&xxe;"},
      {"<!DOCTYPE plist [<!ENTITY x \"SECRET-CONTENT\"><!ENTITY xx \"&x;&x;\">]>"
       "<plist version=\"1.0\"><dict><key>a</key><string>&xx;</string></dict></plist>",
       "&xx;"},
  };
  // The reference stays as it was written: nothing is loaded, nothing expanded.
  for (const auto& [xml, expected] : documents) {
    SCOPED_TRACE(xml);
    PlistDict dict;
    PlistError error;
    // The document has to be accepted, not refused: a DOCTYPE alone is no error. What is checked
    // is that the reference survives as literal text, so any expansion changes the string and
    // fails the comparison.
    ASSERT_TRUE(PropertyList::Parse(xml, dict, error)) << error.ToString();
    EXPECT_EQ(dict.GetString("a"), expected);
  }
  fs::remove(secretFile);
}

// ------------------------------------------------------------------ refused documents

enum class Want { Any, Dict, Array };

// One document that must fail. The want field picks which Parse overload runs, since the dict and
// array forms also check the type of the root value, while Any uses the form that takes a
// PlistValue.
struct RefusedCase {
  const char* name;
  std::string xml;
  Want want;
  PlistErrorKind kind;
  std::string fragment;  // expected inside the error message
};

TEST(PropertyList, TellsApartWhatIsWrongWithADocument) {
  // A document that is valid as it stands. The cases below break it by cutting it at half its
  // length or by adding something after the closing tag.
  const std::string good = Plist("<dict><key>a</key><integer>1</integer></dict>");
  // The number cases sit just outside the range: 2147483648 is one above the largest 32-bit
  // integer, -2147483649 one below the smallest, and 1e39 is beyond the largest float, about
  // 3.4e38. YWJ has three characters where base64 needs groups of four. Error paths count array
  // items from 0 and quote dict keys, so the bad integer in the second item is found at
  // array[1]/dict/key 'points'/integer.
  const std::vector<RefusedCase> cases = {
      {"not XML", "Book = At the Farm; points = 3", Want::Dict, PlistErrorKind::NotXml, "not XML"},
      {"empty document", "", Want::Dict, PlistErrorKind::NotXml, "not XML"},
      {"truncated", good.substr(0, good.size() / 2), Want::Dict, PlistErrorKind::NotXml, "not XML"},
      {"root not plist", "<settings version=\"1.0\"><dict/></settings>", Want::Dict,
       PlistErrorKind::NoPlistRoot, "root is <settings>"},
      {"element after plist", good + "<dict/>", Want::Dict, PlistErrorKind::NoPlistRoot,
       "after </plist>"},
      {"text after plist", good + "junk", Want::Dict, PlistErrorKind::NoPlistRoot,
       "after </plist>"},
      {"missing version", "<plist><dict/></plist>", Want::Dict, PlistErrorKind::BadVersion,
       "no version"},
      {"version 2.0", "<plist version=\"2.0\"><dict/></plist>", Want::Dict,
       PlistErrorKind::BadVersion, "'2.0'"},
      {"dict expected, array found", Plist("<array/>"), Want::Dict, PlistErrorKind::WrongRoot,
       "expected <dict>, found <array>"},
      {"array expected, dict found", Plist("<dict/>"), Want::Array, PlistErrorKind::WrongRoot,
       "expected <array>, found <dict>"},
      {"empty plist", "<plist version=\"1.0\"/>", Want::Any, PlistErrorKind::WrongRoot,
       "holds no value"},
      {"two roots", Plist("<dict/><dict/>"), Want::Dict, PlistErrorKind::BadValue,
       "more than one value"},
      {"integer above 32 bits",
       Plist("<dict><key>points</key><integer>2147483648</integer></dict>"), Want::Dict,
       PlistErrorKind::BadValue, "dict/key 'points'/integer: not a 32-bit integer: 2147483648"},
      {"integer below 32 bits", Plist("<array><integer>-2147483649</integer></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/integer: not a 32-bit integer"},
      {"integer not a number", Plist("<dict><key>points</key><integer>ten</integer></dict>"),
       Want::Dict, PlistErrorKind::BadValue, "dict/key 'points'/integer: not a 32-bit integer"},
      {"integer with fraction", Plist("<array><integer>1.5</integer></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/integer"},
      {"empty integer", Plist("<array><integer/></array>"), Want::Array, PlistErrorKind::BadValue,
       "array[0]/integer"},
      {"path through arrays and dicts",
       Plist("<array><dict/><dict><key>points</key><integer>x</integer></dict></array>"),
       Want::Array, PlistErrorKind::BadValue, "array[1]/dict/key 'points'/integer"},
      {"real beyond single precision", Plist("<array><real>1e39</real></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/real: not a single-precision real"},
      {"real not a number", Plist("<array><real>fast</real></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/real"},
      {"dangling key", Plist("<dict><key>a</key><true/><key>b</key></dict>"), Want::Dict,
       PlistErrorKind::BadValue, "dict/key 'b': has no value"},
      {"two keys in a row", Plist("<dict><key>a</key><key>b</key><true/></dict>"), Want::Dict,
       PlistErrorKind::BadValue, "dict/key 'a': has no value"},
      {"value where a key belongs", Plist("<dict><string>a</string><true/></dict>"), Want::Dict,
       PlistErrorKind::BadValue, "dict: expected <key>, found <string>"},
      {"duplicate key", Plist("<dict><key>a</key><true/><key>a</key><false/></dict>"), Want::Dict,
       PlistErrorKind::BadValue, "dict/key 'a': duplicate key"},
      {"text in a dict", Plist("<dict>stray<key>a</key><true/></dict>"), Want::Dict,
       PlistErrorKind::BadValue, "dict: unexpected text"},
      {"unknown element", Plist("<array><number>1</number></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/number: unknown element"},
      {"element inside a string", Plist("<array><string>a<b/>c</string></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/string: unexpected <b> inside"},
      {"text inside true", Plist("<array><true>yes</true></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/true: must be empty"},
      {"bad date", Plist("<array><date>2026-02-30T10:00:00Z</date></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/date: not a date"},
      {"date without zone", Plist("<array><date>2026-12-23T10:00:00</date></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/date"},
      {"bad base64 character", Plist("<array><data>YW*j</data></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/data: not base64"},
      {"base64 cut short", Plist("<array><data>YWJ</data></array>"), Want::Array,
       PlistErrorKind::BadValue, "array[0]/data: not base64"},
      {"nested too deeply", Plist(NestedArrays(PropertyList::kMaxDepth + 1)), Want::Array,
       PlistErrorKind::BadValue, "nested too deeply"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlistError error;
    bool ok = false;
    if (c.want == Want::Dict) {
      // The output starts with known content, so a parser that clears it or fills in part of the
      // result before failing is caught. A dict that starts empty would hide a clear.
      PlistDict out = MakeDict({{"kept", I(1)}});
      ok = PropertyList::Parse(c.xml, out, error);
      EXPECT_EQ(out, MakeDict({{"kept", I(1)}})) << "a failed read must not touch the output";
      PlistDict again;
      // ReadDict returns no error details, but it has to refuse the same documents as Parse. The
      // array branch does the same with ReadArray.
      EXPECT_FALSE(PropertyList::ReadDict(c.xml, again));
    } else if (c.want == Want::Array) {
      PlistArray out = {I(1)};
      ok = PropertyList::Parse(c.xml, out, error);
      EXPECT_EQ(out, PlistArray{I(1)}) << "a failed read must not touch the output";
      PlistArray again;
      EXPECT_FALSE(PropertyList::ReadArray(c.xml, again));
    } else {
      // This branch checks the failure and its message but not that the output is left alone, as
      // the value starts with nothing recognisable in it.
      PlistValue out;
      ok = PropertyList::Parse(c.xml, out, error);
    }
    EXPECT_FALSE(ok);
    // Compares the names of the kinds instead of the enum values, so a failure prints words and
    // not two numbers.
    EXPECT_EQ(PlistErrorKindName(error.kind), PlistErrorKindName(c.kind));
    EXPECT_NE(error.message.find(c.fragment), std::string::npos) << error.message;
  }
}

TEST(PropertyList, ErrorNamesTheLineOfTheBadValue) {
  const std::string xml = Plist(
      "<dict>\n<key>a</key>\n<integer>1</integer>\n<key>points</key>\n"
      "<integer>99999999999</integer>\n</dict>");
  PlistDict dict;
  PlistError error;
  ASSERT_FALSE(PropertyList::Parse(xml, dict, error));
  EXPECT_EQ(error.line, 7u);
  // rfind with a start position of 0 can match at the beginning only, so this is a starts-with
  // test: the line number comes first and the path follows it.
  EXPECT_EQ(error.ToString().rfind("line 7: dict/key 'points'/integer", 0), 0u) << error.ToString();
}

// ------------------------------------------------------------------ storage

class StorageTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so the process id and the growing counter
  // give each test its own root. remove_all clears what an earlier run with the same process id
  // may have left. The folder itself is not created here, because making it is the job of the
  // Storage constructor.
  StorageTest() {
    static int counter = 0;
    root = fs::temp_directory_path() /
           ("ww_io_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(root);
    fs::create_directories(root);
    folder = root / "data";
    // Default member initialisers run before the constructor body, so the capture sink already
    // exists here.
    log.AddSink(capture);
  }
  // The owner's permissions are put back before the removal, because a test that ends early may
  // leave the folder read-only and its files could then not be deleted. Both calls take an
  // error_code, so a folder that was never made does not make the destructor throw.
  ~StorageTest() override {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }

  // Sorted because directory_iterator gives entries in no particular order. Directories and
  // temporary files are listed too, so comparing the whole list with the expected names also shows
  // that nothing extra was left behind.
  std::vector<std::string> Listing(const fs::path& where) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(where))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Holds everything a test creates. Storage gets the folder below it, so a test can put files
  // next to that folder and check that they are not touched, while cleanup still covers both.
  fs::path root;
  fs::path folder;
  std::shared_ptr<CaptureLogSink> capture = std::make_shared<CaptureLogSink>();
  Log log;
};

TEST_F(StorageTest, CreatesTheFolderWithItsParents) {
  Storage storage(folder / "nested" / "deeper", &log);
  EXPECT_TRUE(storage.IsReady()) << storage.FolderError();
  EXPECT_TRUE(fs::is_directory(folder / "nested" / "deeper"));
}

TEST_F(StorageTest, ReportsAFolderThatCannotBeMade) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes it, so
  // the file is complete on disk before Storage looks at the path.
  std::ofstream(root / "plain_file") << "x";
  Storage storage(root / "plain_file", &log);
  EXPECT_FALSE(storage.IsReady());
  EXPECT_NE(storage.FolderError().find("plain_file"), std::string::npos) << storage.FolderError();
  // Counted before the Write below, so the one error belongs to the constructor.
  EXPECT_EQ(capture->Messages(LogLevel::Error).size(), 1u);
  std::string error;
  EXPECT_FALSE(storage.Write("save.xml", "x", error));
  EXPECT_FALSE(error.empty());
  // The plain file in the way has to survive: Storage may neither replace it with a folder nor
  // write into it.
  EXPECT_EQ(ReadFile(root / "plain_file"), "x");
}

TEST_F(StorageTest, WriteReadDeleteRoundTrip) {
  Storage storage(folder, &log);
  ASSERT_TRUE(storage.IsReady());
  std::string error;
  // Zero bytes, 0xff and both line-ending characters: handling that stops at a zero or translates
  // line ends would change the length or the content.
  const Storage::Bytes bytes = {0, 1, 2, 0xff, 0, '\n', '\r'};
  EXPECT_FALSE(storage.Exists("blob.bin"));
  ASSERT_TRUE(storage.Write("blob.bin", bytes, error)) << error;
  ASSERT_TRUE(storage.Write("Grüße.txt", "first", error)) << error;
  ASSERT_TRUE(storage.Write("Grüße.txt", "hi", error)) << error;  // a shorter rewrite truncates
  EXPECT_TRUE(storage.Exists("blob.bin"));

  Storage::Bytes readBytes;
  std::string readText;
  ASSERT_TRUE(storage.Read("blob.bin", readBytes, error)) << error;
  EXPECT_EQ(readBytes, bytes);
  ASSERT_TRUE(storage.ReadText("Grüße.txt", readText, error)) << error;
  EXPECT_EQ(readText, "hi");

  ASSERT_TRUE(storage.Delete("blob.bin", error)) << error;
  EXPECT_FALSE(storage.Exists("blob.bin"));
  EXPECT_TRUE(storage.Delete("blob.bin", error)) << "deleting what is gone is not a failure";
  // readBytes still holds the content from the successful read above, which is what the check two
  // lines further down relies on.
  EXPECT_FALSE(storage.Read("blob.bin", readBytes, error));
  EXPECT_NE(error.find("blob.bin"), std::string::npos) << error;
  EXPECT_EQ(readBytes, bytes) << "a failed read must not touch the output";
  EXPECT_TRUE(LogHas(*capture, "blob.bin"));
}

TEST_F(StorageTest, RefusesNamesThatCouldLeaveTheFolder) {
  Storage storage(folder, &log);
  ASSERT_TRUE(storage.IsReady());
  std::ofstream(root / "outside.txt") << "outside";
  std::string error;
  // The source has to exist, so that when copying or renaming it to a bad name fails, the name is
  // the reason and not a missing file.
  ASSERT_TRUE(storage.Write("good.txt", "good", error));
  // The name with a zero byte needs its length of 3, as a plain literal would end at the zero and
  // become the valid name "a". Backslashes and the drive form are refused as well, though Linux
  // allows them in names, and so is any "..", even inside "a..b". The last entry ends like a
  // temporary file.
  const std::vector<std::string> names = {"",
                                          "/etc/passwd",
                                          (root / "outside.txt").string(),
                                          "a/b",
                                          "a\\b",
                                          "..",
                                          "../outside.txt",
                                          "..\\outside.txt",
                                          ".",
                                          "a..b",
                                          std::string("a\0b", 3),
                                          "tab\tname",
                                          "line\nbreak",
                                          "del\x7f",
                                          "C:outside.txt",
                                          std::string(201, 'n'),
                                          "good.txt.tmp~"};
  for (const std::string& name : names) {
    // PrintToString escapes control characters, so names with a tab, a line break or a zero byte
    // stay readable in the trace.
    SCOPED_TRACE(testing::PrintToString(name));
    // The storage call is the argument, so it has finished and filled in the error before this
    // body runs. Clearing the error afterwards matters: without it, a later call that refuses
    // silently would pass on the message of the call before.
    const auto refused = [&](bool ok) {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find("refused file name"), std::string::npos) << error;
      error.clear();
    };
    std::string text;
    Storage::Bytes bytes;
    // Exists takes no error string, so a refused name looks the same as a file that is not there.
    EXPECT_FALSE(storage.Exists(name));
    refused(storage.ReadText(name, text, error));
    refused(storage.Read(name, bytes, error));
    refused(storage.Write(name, "x", error));
    refused(storage.Delete(name, error));
    refused(storage.ReplaceAtomically(name, "x", error));
    // Copy and rename take two names, and each is tried with the bad name as source and as
    // destination.
    refused(storage.CopyAtomically("good.txt", name, error));
    refused(storage.CopyAtomically(name, "copy.txt", error));
    refused(storage.Rename("good.txt", name, error));
    refused(storage.Rename(name, "moved.txt", error));
  }
  // Had any call got through, its result would show here or in the next listing: a file named
  // copy.txt or moved.txt, a missing good.txt, or something new beside the folder.
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"good.txt"});
  EXPECT_EQ(Listing(root), (std::vector<std::string>{"data", "outside.txt"}));
  EXPECT_EQ(ReadFile(root / "outside.txt"), "outside");
  EXPECT_EQ(ReadFile(folder / "good.txt"), "good");
}

TEST_F(StorageTest, ReplaceAtomicallyReplacesAndLeavesNoTemporaryFile) {
  Storage storage(folder, &log);
  std::string error;
  ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "version one, quite long", error)) << error;
  // The second content is shorter than the first, so writing over the old file without cutting it
  // would leave a tail after "v2".
  ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "v2", error)) << error;
  std::string text;
  ASSERT_TRUE(storage.ReadText("save.xml", text, error));
  EXPECT_EQ(text, "v2");
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"save.xml"});
}

// A crash between the temporary file's write and the rename, by a throw (as if the
// process died) or by the hook asking to stop there.
TEST_F(StorageTest, InterruptedReplaceKeepsTheOldFileAndTheNextOneCleansUp) {
  const std::vector<std::pair<const char*, Storage::ReplaceHook>> crashes = {
      {"throw", [](const fs::path&) -> bool { throw std::runtime_error("power lost"); }},
      {"stop", [](const fs::path&) { return false; }},
  };
  for (const auto& [how, hook] : crashes) {
    SCOPED_TRACE(how);
    // Each way of crashing starts from nothing; the Storage constructor on the next line makes the
    // folder again.
    fs::remove_all(folder);
    Storage storage(folder, &log);
    std::string error;
    ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "old and good", error)) << error;
    fs::path seen;
    // The init-capture copies hook into the closure, because a structured binding cannot be
    // captured by name in C++17. This wrapper records the path and checks the temporary file
    // before it passes on to the hook that crashes.
    storage.SetReplaceHook([&, hook = hook](const fs::path& temporary) {
      seen = temporary;
      // The new content must be complete on disk before the rename is even tried.
      EXPECT_EQ(ReadFile(temporary), "new");
      return hook(temporary);
    });
    // With the throwing hook the exception passes through ReplaceAtomically and lands in the
    // catch, so the EXPECT never gets a result to judge. With the stopping hook the call returns
    // false. Both then have to leave the same state on disk.
    try {
      EXPECT_FALSE(storage.ReplaceAtomically("save.xml", "new", error));
    } catch (const std::runtime_error&) {
    }
    // seen starts out empty, so this also proves that the hook was called at all.
    EXPECT_EQ(seen, folder / Storage::TemporaryName("save.xml"));
    std::string text;
    ASSERT_TRUE(storage.ReadText("save.xml", text, error)) << error;
    EXPECT_EQ(text, "old and good");
    EXPECT_TRUE(fs::exists(seen)) << "a crash leaves the temporary file behind";

    // Without a hook the next replace runs to its end. The leftover has the very name this process
    // uses for save.xml, so the replace has to cope with a file already being there, and the
    // listing shows that none remains.
    storage.SetReplaceHook(nullptr);
    ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "newer", error)) << error;
    ASSERT_TRUE(storage.ReadText("save.xml", text, error));
    EXPECT_EQ(text, "newer");
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"save.xml"});
  }
}

// Restores the file size limit and SIGXFSZ however the test ends.
struct FileSizeLimit {
  // SIGXFSZ is ignored before the limit is lowered, since its default action ends the process and
  // would take the test program with it. Only the soft limit changes; the hard limit stays, so the
  // destructor can raise the soft one again without special rights.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Goes in the reverse order: the limit is lifted while the signal is still ignored, and the old
  // handler comes back last.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  void (*previous)(int) = SIG_DFL;
};

// One obstacle to a replace. arrange runs after the old file has been written, and receives the
// storage folder.
struct FailedReplaceCase {
  const char* name;
  std::function<void(const fs::path& folder)> arrange;
  std::string fragment;
  // False when the obstacle is a directory named save.xml: an old file of that name would be in
  // its way, so none is written first.
  bool oldFileIsThere = true;
};

TEST_F(StorageTest, FailedReplaceReportsAndKeepsTheOldFile) {
  const std::string big(64 * 1024, 'n');
  const std::vector<FailedReplaceCase> cases = {
      // A directory where the temporary file goes: the write itself cannot start.
      {"temporary path is a directory",
       [](const fs::path& f) { fs::create_directory(f / Storage::TemporaryName("save.xml")); },
       "cannot create"},
      // A directory where the file goes: the write succeeds, the rename cannot.
      {"target is a directory", [](const fs::path& f) { fs::create_directory(f / "save.xml"); },
       "cannot rename", false},
  };
  for (const FailedReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    Storage storage(folder, &log);
    std::string error;
    if (c.oldFileIsThere) {
      ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "old", error));
    }
    c.arrange(folder);
    // The error has to name the step that failed and also save.xml, so the message is of use
    // without knowing which call was made.
    EXPECT_FALSE(storage.ReplaceAtomically("save.xml", big, error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_NE(error.find("save.xml"), std::string::npos) << error;
    if (c.oldFileIsThere) {
      EXPECT_EQ(ReadFile(folder / "save.xml"), "old");
    } else {
      EXPECT_TRUE(fs::is_directory(folder / "save.xml"));
    }
    // Asks for a regular file, not for existence, because in the first case a directory with that
    // name was put there on purpose and is still there.
    EXPECT_FALSE(fs::is_regular_file(folder / Storage::TemporaryName("save.xml")))
        << "the temporary file must not be left behind";
  }
}

// The write runs out of room halfway (the file size limit stands in for a full
// disk: write() fails with EFBIG after a partial write, for root too).
TEST_F(StorageTest, WriteThatRunsOutOfRoomKeepsTheOldFile) {
  Storage storage(folder, &log);
  std::string error;
  ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "old", error));
  // Starts as true so that the check below can only pass if the replace ran and reported failure.
  bool replaced = true;
  {
    // The limit covers the whole process, including anything else that writes files, so the scope
    // ends right after the one call under test. With 65536 bytes to write and 4096 allowed, the
    // write is cut off early.
    FileSizeLimit limit(4096);
    replaced = storage.ReplaceAtomically("save.xml", std::string(64 * 1024, 'n'), error);
  }
  EXPECT_FALSE(replaced);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(folder / "save.xml"), "old");
  // The partly written temporary file has to be removed after the failure, unlike after a crash,
  // where it stays until the next replace.
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"save.xml"});
}

// Root passes every permission check, so the work runs on a thread of its own
// that gives up that power first (capabilities are per thread on Linux): it
// meets the read-only folder as a player's game would. False if it could not.
bool WithoutPermissionOverride(const std::function<void()>& work, std::string& why) {
  // Written by the thread and read after join, as is why. The join orders these accesses, so no
  // lock or atomic is needed.
  bool dropped = false;
  std::thread thread([&] {
    // A pid of 0 in the header means the calling thread. Version 3 splits the capability set over
    // two 32-bit words, hence the array.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
      why = std::string("capget: ") + std::strerror(errno);
      return;
    }
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      // cap / 32 picks the word and cap % 32 the bit in it. CAP_DAC_READ_SEARCH is 2, so bit 2 of
      // word 0 is cleared; the other two are bits 1 and 3 of the same word. The permitted set is
      // left as it is, since the kernel checks file access against the effective one.
      data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    if (::syscall(SYS_capset, &header, data) != 0) {
      why = std::string("capset: ") + std::strerror(errno);
      return;
    }
    // Set before the work starts, so a false result means the work did not run and its outputs
    // still hold their initial values.
    dropped = true;
    // An exception that leaves this call would end the whole program through std::terminate, so
    // the work must not throw.
    work();
  });
  thread.join();
  return dropped;
}

TEST_F(StorageTest, ReadOnlyFolderReportsAndKeepsTheOldFile) {
  Storage storage(folder, &log);
  std::string error;
  ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "old", error));
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // All three start as true, the wrong answer, so a call that was skipped cannot look like a
  // correct refusal.
  bool replaced = true, written = true, renamed = true;
  std::string replaceError, writeError;
  std::string why;
  // The work just stores its results. They are checked after the thread has ended and the folder
  // is writable again.
  const bool ran = WithoutPermissionOverride(
      [&] {
        replaced = storage.ReplaceAtomically("save.xml", "new", replaceError);
        written = storage.Write("other.xml", "new", writeError);
        renamed = storage.Rename("save.xml", "moved.xml", error);
      },
      why);
  // Comes before the ASSERT, which leaves the test at once when the capabilities could not be
  // dropped.
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(ran) << why;
  EXPECT_FALSE(replaced);
  // This is the system's own text for EACCES, so the replace has to pass on the reason and not
  // just say that it failed.
  EXPECT_NE(replaceError.find("Permission denied"), std::string::npos) << replaceError;
  EXPECT_FALSE(written);
  EXPECT_NE(writeError.find("other.xml"), std::string::npos) << writeError;
  EXPECT_FALSE(renamed);
  EXPECT_EQ(ReadFile(folder / "save.xml"), "old");
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"save.xml"});
}

TEST_F(StorageTest, CopyAndRenameKeepAndMoveCompleteFiles) {
  Storage storage(folder, &log);
  std::string error;
  ASSERT_TRUE(storage.ReplaceAtomically("save.xml", "good", error));
  // Gives the backup other content first, so the copy has to replace an existing file and not
  // merely create one.
  ASSERT_TRUE(storage.Write("backup.xml", "older", error));
  ASSERT_TRUE(storage.CopyAtomically("save.xml", "backup.xml", error)) << error;
  EXPECT_EQ(ReadFile(folder / "save.xml"), "good");
  EXPECT_EQ(ReadFile(folder / "backup.xml"), "good");

  ASSERT_TRUE(storage.Rename("save.xml", "save.broken", error)) << error;
  EXPECT_FALSE(storage.Exists("save.xml"));
  EXPECT_EQ(ReadFile(folder / "save.broken"), "good");

  // A missing source fails and leaves the destination as it was.
  EXPECT_FALSE(storage.CopyAtomically("missing.xml", "backup.xml", error));
  EXPECT_NE(error.find("missing.xml"), std::string::npos) << error;
  EXPECT_FALSE(storage.Rename("missing.xml", "backup.xml", error));
  EXPECT_EQ(ReadFile(folder / "backup.xml"), "good");
  // Also shows that the failed copy and rename left no temporary file and no empty missing.xml
  // behind.
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"backup.xml", "save.broken"}));
}

// Two games on one folder: each replace writes its own temporary file, so neither
// renames the other's away ("cannot rename ... No such file or directory").
TEST_F(StorageTest, TwoProcessesReplacingOneFileNeverFailEachOther) {
  constexpr int kRounds = 60;
  // Makes the folder before the fork, so both processes start with it in place and do not depend
  // on who creates it first.
  ASSERT_TRUE(Storage(folder).IsReady());
  // Runs in both processes, each with a Storage of its own. It counts failures instead of using
  // EXPECT, because a failed check in the child would be recorded in the child's copy of gtest and
  // never reach this report.
  const auto replaceMany = [this](const std::string& text) {
    Storage storage(folder);
    int failures = 0;
    std::string error;
    for (int i = 0; i < kRounds; ++i)
      if (!storage.ReplaceAtomically("save.xml", text, error)) ++failures;
    return failures;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  // The child has to leave through _exit. A normal return would run the fixture's destructor,
  // which deletes the root the parent is still using, and would go on to run the remaining tests a
  // second time. Its result comes back as the exit status, 0 for no failures.
  if (child == 0) ::_exit(replaceMany("written by the other game") == 0 ? 0 : 1);
  const int failures = replaceMany("written by this game");
  int status = 0;
  // Waiting comes before the file checks, so the child has stopped writing by the time the content
  // and the listing are read.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process's replaces failed";
  const std::string text = ReadFile(folder / "save.xml");
  // Either process may have done the last rename, so both texts are right. A mix of the two or a
  // shortened one is not.
  EXPECT_TRUE(text == "written by this game" || text == "written by the other game") << text;
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"save.xml"});
}

TEST_F(StorageTest, TheTemporaryNameIsThisProcesssOwn) {
  const std::string name = Storage::TemporaryName("save.xml");
  EXPECT_NE(name.find(std::to_string(::getpid())), std::string::npos) << name;
  std::string error;
  EXPECT_TRUE(Storage::IsValidName("save.xml", error)) << error;
  // As such names are refused, no caller can read, write or delete a temporary file by its name,
  // or choose a file name that clashes with one.
  EXPECT_FALSE(Storage::IsValidName(name, error)) << "a temporary name is never a file's name";
}

// ------------------------------------------------------------------ FolderLock

TEST_F(StorageTest, AFolderLockIsHeldByOneAtATimeAndFreedWithItsHolder) {
  {
    FolderLock first(folder, "game.lock");
    ASSERT_TRUE(first.Held()) << first.Error();
    EXPECT_TRUE(first.Error().empty());
    // Asked for within the same process while first is alive. The lock belongs to the object that
    // holds it, so a second one is refused even here.
    FolderLock second(folder, "game.lock");
    EXPECT_EQ(second.Result(), FolderLock::Outcome::kHeldElsewhere);
    EXPECT_NE(second.Error().find("game.lock"), std::string::npos) << second.Error();
    FolderLock other(folder, "other.lock");  // another name is another lock
    EXPECT_TRUE(other.Held()) << other.Error();

    // Another process is refused too.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    // The child reports through its exit status: 0 when it was refused, 1 for any other outcome.
    // It leaves with _exit so that neither the fixture nor the parent's lock objects are destroyed
    // in the child.
    if (child == 0)
      ::_exit(FolderLock(folder, "game.lock").Result() == FolderLock::Outcome::kHeldElsewhere ? 0
                                                                                              : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process got the lock";
  }
  // The scope above has ended, so first is gone, and the child has been waited for. Nothing but
  // the destructor released the lock, and the same name can be taken again.
  FolderLock again(folder, "game.lock");
  EXPECT_TRUE(again.Held()) << again.Error();
}

TEST_F(StorageTest, AFolderLockThatCannotBeMadeSaysWhy) {
  std::ofstream(root / "file") << "not a folder";
  FolderLock lock(root / "file", "game.lock");
  // kUnavailable is kept apart from kHeldElsewhere, so a caller can tell a lock that cannot be
  // made at all from one that somebody else is holding.
  EXPECT_EQ(lock.Result(), FolderLock::Outcome::kUnavailable);
  EXPECT_NE(lock.Error().find("file"), std::string::npos) << lock.Error();
}

}  // namespace
}  // namespace engine::test
