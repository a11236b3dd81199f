// The grown-up's HTML report: text from outside (a child's name, a word)
// always escaped, pictures inline and each once, no script and nothing from
// elsewhere, the class table for two or more children, the charts' numbers;
// and `wordworks report` on the built kx1 book with its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/InstallLayout.h"
#include "app/ReportCommand.h"
#include "progress/SerialiseHelper.h"
#include "report/HtmlText.h"
#include "report/ProgressReport.h"
#include "report/ReportCharts.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "wordmemory/WordMemory.h"

namespace {

using namespace std::chrono;
using engine::test::TempFolder;
namespace fs = std::filesystem;
using WordState = ChildSummary::WordState;

// The search resumes one character after each match starts, so overlapping matches count too: "aa"
// is found twice in "aaa". The checks below use it for exact numbers of elements in the markup.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Escape works on raw text and does not look for entities already there: "&amp;" comes out as
// "&amp;amp;", so a name typed that way is shown as typed. In the last case the control characters
// 0x01 and 0x7f are dropped while the tab stays.
TEST(HtmlText, EscapesWhatCouldOpenAnElementOrCloseAnAttribute) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  // The last text is split into pieces because a hex escape takes every hex digit that follows it:
  // written in one piece, "\x01b" would be read as the single escape 0x1b.
  const std::vector<Case> cases = {
      {"Mia", "Mia"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
      {"O'Neil", "O&#39;Neil"},
      {"&amp;", "&amp;amp;"},
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},  // letters beyond ASCII stay as they are
      {"a\x01"
       "b\x7f"
       "c\td",
       "abc\td"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HtmlText::Escape(c.text), c.escaped);
  }
}

TEST(HtmlText, Base64AndPictureAddresses) {
  // RFC 4648's test vectors.
  const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                    {"f", "Zg=="},
                                                                    {"fo", "Zm8="},
                                                                    {"foo", "Zm9v"},
                                                                    {"foob", "Zm9vYg=="},
                                                                    {"fooba", "Zm9vYmE="},
                                                                    {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors)
    EXPECT_EQ(HtmlText::Base64(engine::test::ToBytes(plain)), encoded) << plain;
  // Bytes above 0x7f must be taken as unsigned. The 24 bits split into 63, 63, 59 and 61, which
  // are "/", "/", "7" and "9" in the standard alphabet, so the URL-safe variant would fail here.
  EXPECT_EQ(HtmlText::Base64({0xff, 0xfe, 0xfd}), "//79");

  // The expected start after the comma is the PNG signature in base64: eight bytes are 64 bits,
  // and eleven characters hold 66, so the last two bits come from the zero byte that follows.
  const engine::test::Bytes png = engine::test::MakePng(2, 2);
  EXPECT_TRUE(HtmlText::PictureDataUri(png).starts_with("data:image/png;base64,iVBORw0KGgo"));
  // Five bytes are enough to be named a JPEG, so the type comes from the leading bytes and the
  // picture is not decoded.
  EXPECT_TRUE(
      HtmlText::PictureDataUri({0xff, 0xd8, 0xff, 0xe0, 0}).starts_with("data:image/jpeg;base64,"));
  // Nothing, markup and a PNG signature cut off after four of its eight bytes all give an empty
  // address, so unknown bytes never reach the page under a picture's type.
  for (const std::string bad : {"", "<svg onload=x>", "\x89PNG"})
    EXPECT_EQ(HtmlText::PictureDataUri(engine::test::ToBytes(bad)), "") << bad;
}

// -------------------------------------------------------------------- charts

ChildSummary Child(const std::string& id, const std::string& name) {
  // A small child for the tests to alter: two of three map places done, one word in each of the
  // three states, and one word whose shown text looks like a tag. The ids stay plain; only the
  // text of "fish" carries the angle brackets.
  ChildSummary child;
  child.profileId = id;
  child.name = name;
  child.bookId = "kx1";
  child.nodes = {
      {"1", "Unit 1", false, true}, {"2", "Unit 2", false, true}, {"R1", "Review 1", true, false}};
  child.reviews = {{1, "Review 1", 350}};
  child.words = {{"cat", "cat", WordState::Known, 0},
                 {"dog", "dog", WordState::Learning, 3},
                 {"fish", "<fish>", WordState::NotYetSeen, 0}};
  child.mostMissed = {{"dog", "dog", 3}};
  // A fixed date keeps the expected titles constant, whatever day the tests run.
  const sys_days today = sys_days{year{2027} / January / 14};
  // Days run from the oldest to today, so days[0] is 2027-01-01 and days[13] is 2027-01-14. All
  // start at 0 minutes, and a test sets just the ones it needs.
  for (int i = 13; i >= 0; --i) child.days.push_back({today - days(i), 0});
  return child;
}

TEST(MinutesScale, IsARoundNumberAtOrAboveTheLongestDayOnThePageAndInTheReport) {
  ChildSummary child = Child("1", "Mia");
  // A value that is exactly a step keeps it, as 10 gives 10, while 10.5 goes on to 15. An empty
  // fortnight still gets a top of 10, so there is no division by zero when bars are scaled, and a
  // NaN is treated like an empty one.
  const std::vector<std::pair<double, int>> cases = {
      {0, 10},
      {4, 10},
      {10, 10},
      {10.5, 15},
      {16, 20},
      {29, 30},
      {31, 45},
      {59, 60},
      {61, 120},
      {181, 240},
      {std::numeric_limits<double>::quiet_NaN(), 10}};
  // One day is overwritten on each turn and the other thirteen stay at 0, so it is the longest day
  // in every case but the first and the NaN.
  for (const auto& [most, top] : cases) {
    child.days[5].minutes = most;
    EXPECT_EQ(child.MinutesScaleTop(), top) << most;
  }
}

TEST(ReportCharts, EachDayIsABarAsTallAsItsMinutesAndABadNumberDrawsNone) {
  ChildSummary child = Child("1", "Mia");
  // 30 is itself a step of the scale, so this bar has the full height and the 15 minutes after it
  // must be exactly half.
  child.days[0].minutes = 30;  // the top of the scale
  child.days[1].minutes = 15;
  child.days[2].minutes = -5;
  child.days[3].minutes = std::numeric_limits<double>::infinity();
  const std::string svg = ReportCharts::MinutesChart(child);
  // Days without a usable number keep their group, so there are fourteen although two alone have a
  // visible bar.
  EXPECT_EQ(Count(svg, "<g class=\"day\">"), 14u);
  std::vector<double> heights;
  // The part [^>]* keeps a match inside one tag, so a bar without a height cannot borrow the next
  // element's. The regex is a named variable because the iterator keeps a pointer to it.
  const std::regex bar("class=\"bar\"[^>]*height=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator();
       ++it)
    heights.push_back(std::stod((*it)[1]));
  // The checks below index into the list, so a wrong number of bars has to stop the test here.
  ASSERT_EQ(heights.size(), 14u);
  EXPECT_GT(heights[0], 0);
  EXPECT_DOUBLE_EQ(heights[1], heights[0] / 2);
  for (std::size_t i = 2; i < heights.size(); ++i) EXPECT_EQ(heights[i], 0) << i;
  // The total is 30 + 15. The -5 and the infinity are left out of the sum as well as out of the
  // bars; either one would spoil the 45.
  EXPECT_NE(svg.find("aria-label=\"Minutes played per day: 45 in 14 days\""), std::string::npos);
  EXPECT_NE(svg.find("<title>2027-01-01: 30 minutes</title>"), std::string::npos);
}

TEST(ReportCharts, TheMapShowsEachNodeDoneOrNotInRowsOfTen) {
  std::vector<ChildSummary::Node> nodes;
  // Units 1 to 5 are done and 6 to 12 open, and the review added next is open too, which gives 5
  // of 13.
  for (int i = 1; i <= 12; ++i) nodes.push_back({std::to_string(i), "Unit", false, i <= 5});
  nodes.push_back({"<F>", "Final", true, false});
  const std::string svg = ReportCharts::MapChart(nodes);
  EXPECT_EQ(Count(svg, "class=\"node unit done\""), 5u);
  EXPECT_EQ(Count(svg, "class=\"node unit open\""), 7u);
  EXPECT_EQ(Count(svg, "class=\"node review open\""), 1u);
  EXPECT_NE(svg.find("&lt;F&gt;"), std::string::npos);
  EXPECT_NE(svg.find("5 of 13 places of the map done"), std::string::npos);
  // Ten discs in the first row, the other three in the second.
  std::map<double, int> rows;
  // Labels are grouped by their y to find the rows. The pattern expects x directly before y in
  // each text element, so a change in the order of the attributes breaks this count, not the map.
  const std::regex text("<text x=\"[0-9.]+\" y=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
       ++it)
    ++rows[std::stod((*it)[1])];
  // Both ends of the map are read next, which needs it filled. The map is sorted by y, and y grows
  // downwards in SVG, so begin() is the top row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.begin()->second, 10);
  EXPECT_EQ(rows.rbegin()->second, 3);
}

// ---------------------------------------------------------------------- page

TEST(ProgressReport, ANameFromOutsideIsTextWhereverThePageShowsIt) {
  ReportInput input;
  input.bookId = "kx1";
  input.madeOn = "2027-01-14 18:00";
  // It holds all five characters that Escape replaces, so one name tries both to open an element
  // and to close an attribute in either kind of quote.
  const std::string hostile = "<img src=x onerror=alert(1)>\"'&";
  // The second child is needed for the class table, one of the places where the name is shown.
  input.children = {Child("1", hostile), Child("2", "Ben")};
  const std::string html = ProgressReport::Html(input);
  // The page's own markup has no img element either, so this search can be absolute.
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find(hostile), std::string::npos);
  const std::string escaped = "&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;";
  // The class table's row, its cells' hints, and the child's own heading.
  EXPECT_GE(Count(html, escaped), 3u);
  // Every "&lt;fish&gt;" also contains "fish&gt;", so equal counts mean that no place escaped the
  // closing bracket and left the opening one.
  EXPECT_EQ(Count(html, "&lt;fish&gt;"), Count(html, "fish&gt;"));
  EXPECT_EQ(html.find("<fish>"), std::string::npos);
}

TEST(ProgressReport, ThePageNeedsNothingFromElsewhereAndHoldsEachPictureOnce) {
  ReportInput input;
  input.bookId = "kx1";
  input.children = {Child("1", "Mia"), Child("2", "Ben"), Child("3", "Ada")};
  // One word has a real picture, one has bytes that are no picture, and "fish" has no entry at
  // all. The last two must not leave a rule with an empty address.
  input.pictures["cat"] = engine::test::MakePng(4, 4);
  input.pictures["dog"] = engine::test::ToBytes("not a picture");
  const std::string html = ProgressReport::Html(input);
  // The two slashes also catch addresses without a scheme. Base64 may itself contain "//", as the
  // "//79" above shows, so this check depends on the small fixture picture not producing it. A
  // namespace address on the inline SVG would fail here too.
  for (const char* outside : {"<script", "http:", "https:", "@import", "<link", "src=", "//"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // Together the two counts say that the single url() on the page is cat's PNG; every place that
  // shows it refers to the class p0 instead of repeating the data.
  EXPECT_EQ(Count(html, "url("), 1u);
  EXPECT_EQ(Count(html, "url(data:image/png;base64,"), 1u);
  // cat's picture is shown in the class table's head and in each child's grid.
  EXPECT_EQ(Count(html, "class=\"pic p0\""), 1u + 3u);
  EXPECT_EQ(Count(html, "<section class=\"child\""), 3u);
  EXPECT_EQ(Count(html, "<svg class=\"minutes-chart\""), 3u);
  EXPECT_EQ(Count(html, "<svg class=\"map-chart\""), 3u);
}

TEST(ProgressReport, EachChildIsShownWithTheirRobotsColourAndTheOneHeadPicture) {
  ReportInput input;
  input.bookId = "kx1";
  input.children = {Child("1", "Mia"), Child("2", "Ben")};
  input.children[0].robot = 1;   // blue
  // The index wraps instead of reading past the list of colours; this child must still get a
  // colour, and one different from the first child's.
  input.children[1].robot = 11;  // beyond the colours: they go round
  input.robotHead = engine::test::MakePng(3, 3);
  const std::string html = ProgressReport::Html(input);
  EXPECT_NE(html.find("<span class=\"robot\" style=\"background-color:#4D96FF\"></span><h2 "
                      "class=\"child-name\">Mia</h2>"),
            std::string::npos);
  EXPECT_NE(html.find("background-color:#6BCB77\"></span><h2 class=\"child-name\">Ben"),
            std::string::npos);
  // The head is held once in a shared rule, while each child's colour sits in the span's own
  // style, so more children do not add copies of the picture.
  EXPECT_EQ(Count(html, ".robot{background-image:url(data:image/png;base64,"), 1u);
}

TEST(ProgressReport, TheClassTableHasARowAChildAndAColumnAWord) {
  ReportInput input;
  input.bookId = "kx1";
  input.children = {Child("1", "Mia")};
  // With a single child there is nothing to compare, and the table is left out altogether.
  EXPECT_EQ(ProgressReport::Html(input).find("id=\"class\""), std::string::npos);

  // Ben differs from Mia in the first and third words, so a table that mixed up its rows or
  // columns would show a wrong title below.
  ChildSummary ben = Child("2", "Ben");
  ben.words[0].state = WordState::NotYetSeen;
  ben.words[2].state = WordState::Known;
  input.children.push_back(ben);
  const std::string html = ProgressReport::Html(input);
  const std::size_t table = html.find("id=\"class\"");
  // Passing npos to substr would throw, so a missing table ends the test first.
  ASSERT_NE(table, std::string::npos);
  // Only the text up to the table's own end is counted; the children's sections further down also
  // show names and words.
  const std::string rows = html.substr(table, html.find("</table>", table) - table);
  EXPECT_EQ(Count(rows, "<th class=\"wordhead\""), 3u);
  EXPECT_EQ(Count(rows, "<td class=\"name\">"), 2u);
  EXPECT_NE(rows.find("title=\"Mia, cat: known\""), std::string::npos);
  EXPECT_NE(rows.find("title=\"Ben, cat: not yet seen\""), std::string::npos);
  EXPECT_NE(rows.find("title=\"Ben, &lt;fish&gt;: known\""), std::string::npos);
  EXPECT_NE(rows.find("title=\"Mia, dog: learning\""), std::string::npos);
}

// --------------------------------------------------------- wordworks report

TEST(ReportCommand, ArgumentsAreCheckedBeforeAnythingIsRead) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // part of it; empty: accepted
  };
  // February 28 is accepted and February 30 refused, so the date is checked against the calendar
  // and not just by its shape. A book id with a path in it is refused before it could become part
  // of a file name.
  const std::vector<Case> cases = {
      {{"--out", "r.html"}, ""},
      {{"--book", "kx1", "--all", "--data-dir", "d", "--out", "r.html"}, ""},
      {{"--profile", "Mia", "--today", "2027-02-28", "--out", "r.html"}, ""},
      {{}, "--out FILE.html is needed"},
      {{"--out"}, "--out needs a value"},
      {{"--profile", "Mia", "--all", "--out", "r.html"}, "not both"},
      {{"--book", "../kx1", "--out", "r.html"}, "not a book id"},
      {{"--today", "2027-02-30", "--out", "r.html"}, "needs a date"},
      {{"--today", "yesterday", "--out", "r.html"}, "needs a date"},
      {{"--colour", "--out", "r.html"}, "unknown option \"--colour\""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = ReportCommand::Parse(c.args, error);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    // An empty error text marks an accepted case: *c.error is then the closing zero, and Parse
    // must return options.
    EXPECT_EQ(options.has_value(), *c.error == 0) << error;
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

class ReportCommandTest : public ::testing::Test {
 protected:
  // Books and resources come from the built folders named by the build's macros, while the saves
  // and the page go to a temporary folder. Each test gets a new fixture, so changes to the options
  // do not reach the next one.
  ReportCommandTest() {
    layout.streamingAssets = WW_STREAMING_ASSETS_DIR;
    layout.resources = WW_RESOURCES_DIR;
    options.dataDir = (data.Path() / "data").string();
    options.out = (data.Path() / "out" / "report.html").string();
    // A set date keeps the page's fortnight independent of the clock.
    options.today = sys_days{year{2027} / January / 14};
  }
  // Writes a save as the game would leave it, one flag in "done" for each place on the map. An
  // empty folder puts the file directly in the data folder.
  void Save(const std::string& folder, const std::string& book, std::vector<std::int32_t> done) {
    UserData record;
    // The size has to be read before the vector is moved away on the next line.
    record.InitialiseUser(book, static_cast<int>(done.size()), 11);
    record.completedUnits = std::move(done);
    record.trophies = std::vector<std::int32_t>{512, 0, 0, 0};
    engine::test::WriteFile(fs::path(options.dataDir) / folder / ("pk_" + book + "userdata.dat"),
                            *SerialiseHelper::Serialise(record));
  }
  int Run() {
    // Both streams are emptied first, so a test that runs the command several times sees just the
    // last run's messages.
    out.str("");
    err.str("");
    return ReportCommand::Run(options, layout, out, err);
  }
  std::string Page() const {
    const auto bytes = engine::test::ReadFile(options.out);
    return std::string(bytes.begin(), bytes.end());
  }

  TempFolder data;
  InstallLayout layout;
  ReportCommand::Options options;
  std::ostringstream out, err;
};

TEST_F(ReportCommandTest, WritesThePageOfTheOneBookPlayed) {
  Save("", "kx1", {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(Run(), ReportCommand::kWritten) << err.str();
  EXPECT_NE(out.str().find("Report of 1 child in kx1 written to"), std::string::npos);
  const std::string page = Page();
  EXPECT_NE(page.find("4 of 12 places of the map done"), std::string::npos);
  // 512 is the first trophy written by Save, shown beside the first review.
  EXPECT_NE(page.find("<td>Review 1</td><td>512</td>"), std::string::npos);
  // kx1's 66 words, each with its own picture from the book, and the robots' head.
  EXPECT_EQ(Count(page, "<div class=\"word "), 66u);
  // One address for each of the 66 words and one for the robots' head: a word without a picture,
  // or a picture held twice, changes the sum.
  EXPECT_EQ(Count(page, "url(data:image/png;base64,"), 66u + 1u);
  EXPECT_EQ(Count(page, ".robot{background-image:url(data:image/png;base64,"), 1u);
  // Save stores no playing time, yet today still has its place in the chart with 0 minutes.
  EXPECT_NE(page.find("<title>2027-01-14: 0 minutes</title>"), std::string::npos);
}

TEST_F(ReportCommandTest, WhatCannotBeReportedIsSaidAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::string book, profile, out;
    const char* error;
  };
  // No progress is saved for any case. Without a book that is the reason given, but with kx1 named
  // the last case is expected to get as far as writing the page.
  const std::vector<Case> cases = {
      {"nothing played", "", "", "", "no child has progress in a book"},
      {"no such book", "zz9", "", "", "no book \"zz9\" is installed"},
      {"no such child", "kx1", "Nobody", "", "no child is called \"Nobody\""},
      {"a folder that cannot be made", "kx1", "",
       (fs::path(WW_STREAMING_ASSETS_DIR) / "kx1" / "report.html").string(),
       "could not be written"},
  };
  // The loop overwrites options.out, so the usual path is kept to go back to.
  const std::string defaultOut = options.out;
  // A missing data folder is a refusal of its own, tested below, and would hide the reasons
  // expected here.
  fs::create_directories(options.dataDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options.book = c.book;
    options.profile = c.profile;
    options.out = c.out.empty() ? defaultOut : c.out;
    EXPECT_EQ(Run(), ReportCommand::kFailed);
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(options.out));
  }
}

// A data folder or a word memory the report cannot read: a plain reason on
// the first line, the detail on the next, no page, and every file as it was.
TEST_F(ReportCommandTest, AnUnreadableDataFolderOrWordMemoryWritesNoPageAndChangesNothing) {
  struct Case {
    const char* what;
    std::string dataDir;      // empty: the test's data folder
    std::string memoryBytes;  // written as wordmemory.db; empty: none
    const char* plain;        // on the first line
    const char* detail;       // on the second; empty: no second line
  };
  // From here on "data" is this path and hides the fixture's folder of the same name. The copy is
  // needed because the loop changes options.dataDir.
  const std::string data = options.dataDir;
  // The missing folder has to stay the last case: Save writes under options.dataDir, which that
  // case leaves pointing at "nowhere".
  const std::vector<Case> cases = {
      {"a damaged word memory", "", std::string(4096, 'x'),
       "no report was written: the record of which words the children know cannot be read, as "
       "its file is damaged. The next start of the game keeps the damaged file aside",
       "wordmemory.db: file is not a database"},
      {"a data folder that is not there", data + "/nowhere", "", "there is no data folder at ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the damaged file of the turn before, so the list of files at the end holds just
    // this case's own.
    fs::remove_all(data);
    Save("", "kx1", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const fs::path memory = fs::path(data) / WordMemory::kFileName;
    if (!c.memoryBytes.empty())
      engine::test::WriteFile(
          memory, std::vector<std::uint8_t>(c.memoryBytes.begin(), c.memoryBytes.end()));
    options.dataDir = c.dataDir.empty() ? data : c.dataDir;
    options.book = "kx1";
    EXPECT_EQ(Run(), ReportCommand::kFailed);
    // If there is no second line, the second getline leaves its string empty, and the check below
    // is skipped for such a case.
    std::istringstream lines(err.str());
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_NE(first.find(c.plain), std::string::npos) << err.str();
    if (*c.detail) {
      EXPECT_NE(second.find(c.detail), std::string::npos) << err.str();
    }
    EXPECT_FALSE(fs::exists(options.out));
    // The folder for the page must not appear either, so the refusal comes before anything is
    // prepared for writing.
    EXPECT_FALSE(fs::exists(fs::path(options.out).parent_path()));
    EXPECT_EQ(fs::exists(options.dataDir), c.dataDir.empty()) << "no folder made";
    // The damaged file stays where it was, byte for byte, and nothing beside it.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(data))
      files.push_back(entry.path().filename().string());
    // A directory is listed in no particular order. Sorted, "pk_kx1userdata.dat" comes before
    // "wordmemory.db", the order in which the expected list is built.
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = {"pk_kx1userdata.dat"};
    if (!c.memoryBytes.empty()) expected.push_back(WordMemory::kFileName);
    // The whole list is compared, so a journal, a backup copy or a "nowhere" folder left behind
    // would fail.
    EXPECT_EQ(files, expected);
    if (!c.memoryBytes.empty()) {
      const auto bytes = engine::test::ReadFile(memory);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.memoryBytes);
    }
  }
}

TEST_F(ReportCommandTest, TwoBooksPlayedNeedTheBookNamed) {
  Save("", "kx1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // This book has ten places against kx1's twelve, so the "2 of 10" below can come from no other
  // save.
  Save("", "rv1", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Run(), ReportCommand::kFailed);
  EXPECT_NE(err.str().find("several books (kx1, rv1); name one with --book ID"), std::string::npos)
      << err.str();
  // The same saves are enough once the book is named; nothing is saved again between the two runs.
  options.book = "rv1";
  ASSERT_EQ(Run(), ReportCommand::kWritten) << err.str();
  EXPECT_NE(Page().find("2 of 10 places of the map done"), std::string::npos);
}

}  // namespace
