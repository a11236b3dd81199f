/*
 * Builds one self-contained HTML page about the children's progress in a book by appending strings
 * piece by piece. Html first has Style write the CSS and fill a map from word key to CSS class,
 * one class per usable picture. The class table and the child sections then look pictures up in
 * that map, so Style has to run before them. The table appears only with two or more children; a
 * section for each child follows in input order. Names, titles and other input text are escaped
 * through E as they are inserted, while markup from the helpers and ReportCharts goes in as it is.
 */
#include "report/ProgressReport.h"

#include <algorithm>
#include <cstdio>

#include "profiles/ProfileList.h"
#include "report/HtmlText.h"
#include "report/ReportCharts.h"

namespace {

using WordState = ChildSummary::WordState;

// Call it once per text, at the point where it joins the markup: escaping twice would show the
// character references themselves on the page.
std::string E(const std::string& text) { return HtmlText::Escape(text); }

// These are the class names kCss colours by, so a change here needs the same change there. The
// return after the switch covers a value outside the three states, which then shows as not yet
// seen.
const char* StateClass(WordState state) {
  switch (state) {
    case WordState::Known: return "known";
    case WordState::Learning: return "learning";
    case WordState::NotYetSeen: return "notyet";
  }
  return "notyet";
}

// A mark that tells the state without colour, too.
const char* StateMark(WordState state) {
  switch (state) {
    case WordState::Known: return "\u25CF";       // full disc
    case WordState::Learning: return "\u25D0";    // half disc
    case WordState::NotYetSeen: return "\u25CB";  // empty circle
  }
  return "\u25CB";
}

// What each mark and ring means.
std::string Legend() {
  std::string html = "<p class=\"legend\">";
  // State names go in unescaped here and in the tooltips further down, so they must stay free of
  // markup characters and quotes.
  for (const WordState state : {WordState::Known, WordState::Learning, WordState::NotYetSeen})
    html += "<span class=\"key\"><span class=\"mark " + std::string(StateClass(state)) + "\">" +
            StateMark(state) + "</span> " + std::string(ChildSummary::StateName(state)) + "</span>";
  return html + "</p>";
}

// Returns raw text, so callers escape it. A child with no name and profile id 2 appears as "Child
// 2".
std::string DisplayName(const ChildSummary& child) {
  return child.name.empty() ? "Child " + child.profileId : child.name;
}

// Only exactly 1 takes the singular: 0 gives "0 children".
std::string Plural(std::size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The ring round a word's picture is the ::after of .pic, lying 7px outside it: 78 + 2 * 7 = 92px,
// which still fits the 96px .word. For a learning word the top and right borders are coloured and
// the ring is turned 45 degrees anticlockwise, so the coloured half ends up on top. The picture
// rules Style appends have the same specificity as .pic and .robot, so they must come after this
// text, or the background shorthand would reset their image. The sticky name cells need their own
// white background to hide the cells scrolling beneath.
constexpr const char* kCss = R"(
:root{--known:#6bcb77;--learning:#ffc93c;--notyet:#c5ccd4;--ink:#3b2f4a;--soft:#6a5f78;--paper:#fff8ec}
*{box-sizing:border-box}
body{font-family:system-ui,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;color:var(--ink);background:var(--paper);margin:0;padding:24px 32px;font-size:16px}
header h1{font-size:30px;margin:0 0 4px}
header p{color:var(--soft);margin:0 0 22px}
h2{font-size:27px;margin:0}
h3{font-size:18px;margin:18px 0 8px}
section{background:#fff;border-radius:16px;padding:20px 24px;margin:0 0 28px;box-shadow:0 2px 6px rgba(59,47,74,.14)}
.facts{margin:6px 0 4px;font-size:18px}
.who{display:flex;align-items:center;gap:14px}
.robot{display:inline-block;width:56px;height:56px;border-radius:12px;background:#a7b4c2 center/80% no-repeat}
.note{background:#fff1d6;border-left:6px solid var(--learning);padding:8px 12px;margin:10px 0}
.columns{display:flex;flex-wrap:wrap;gap:12px 36px;align-items:flex-start}
.words{flex:1 1 520px;min-width:320px}
.side{flex:0 1 790px}
.grid{display:flex;flex-wrap:wrap;gap:10px 8px}
.word{width:96px;text-align:center;font-size:15px;line-height:1.15;overflow-wrap:anywhere}
.pic{display:block;position:relative;width:78px;height:78px;margin:0 auto 4px;border-radius:50%;background:#f6f1e7 center/74% no-repeat}
.word .pic{margin:7px auto 11px}
.word .pic::after{content:"";position:absolute;inset:-7px;border-radius:50%;border:7px solid var(--notyet)}
.word.known .pic::after{border-color:var(--known)}
.word.learning .pic::after{border-color:var(--learning) var(--learning) var(--notyet) var(--notyet);transform:rotate(-45deg)}
.legend{margin:0 0 10px;color:var(--soft)}
.legend .key{margin-right:16px}
.mark{font-size:20px;vertical-align:-2px}
.known .mark,.mark.known{color:var(--known)} .learning .mark,.mark.learning{color:var(--learning)} .notyet .mark,.mark.notyet{color:#8b97a5}
ol.missed{margin:0;padding:0;list-style:none;display:grid;grid-template-columns:repeat(2,minmax(0,1fr));gap:6px 20px}
ol.missed li{display:flex;align-items:center;gap:10px;font-size:17px}
ol.missed .pic{width:48px;height:48px;margin:0;border-radius:10px}
ol.missed .count{margin-left:auto;color:var(--soft)}
table{border-collapse:collapse}
td,th{padding:4px 10px;text-align:left}
table.reviews td:last-child{text-align:right;font-weight:bold}
.map-chart .path{stroke:#d8d0e4;stroke-width:6}
.map-chart .node circle,.map-chart .node rect{fill:#fff;stroke:#b5abc6;stroke-width:4}
.map-chart .node.done circle,.map-chart .node.done rect{fill:var(--known);stroke:var(--known)}
.map-chart text{font-size:20px;font-weight:bold;text-anchor:middle;fill:var(--ink)}
.map-chart .done text{fill:#fff}
.minutes-chart .bar{fill:#4d96ff}
.minutes-chart .grid{stroke:#e6e0ee;stroke-width:2}
.minutes-chart text{font-size:15px;text-anchor:middle;fill:var(--ink)}
.minutes-chart .scale{text-anchor:end;fill:var(--soft)}
.minutes-chart .value{font-weight:bold}
.minutes-chart .weekday{fill:var(--soft)}
.class-table{overflow-x:auto}
.class-table th,.class-table td{border-bottom:1px solid #eee8f2;white-space:nowrap}
.class-table td.state{text-align:center;padding:4px 2px}
.class-table th.wordhead{padding:2px;vertical-align:bottom;text-align:center}
.class-table th.wordhead .pic{width:40px;height:40px;margin:0 auto 2px}
.class-table th.wordhead span.spell{writing-mode:vertical-rl;transform:rotate(180deg);font-weight:normal;font-size:14px}
.class-table th.name,.class-table td.name{position:sticky;left:0;background:#fff;font-weight:bold}
)";

}  // namespace

std::string ProgressReport::Html(const ReportInput& input) {
  PictureClasses classes;
  const std::string style = Style(input, classes);
  const std::string book = input.bookTitle.empty() ? input.bookId : input.bookTitle;
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>Progress in " + E(book) + "</title>\n<style>" + style + "</style>\n</head>\n";
  html += "<body>\n<header><h1>Progress in " + E(book) + "</h1><p>" +
          Plural(input.children.size(), "child", "children") + ". Made on " + E(input.madeOn) +
          " by WordWorks on this device; nothing in this page was sent anywhere.</p></header>\n";
  // ClassTable takes its columns from the first child, so it must not be called with an empty
  // list; this check rules that out too.
  if (input.children.size() > 1) html += ClassTable(input, classes);
  for (const ChildSummary& child : input.children) html += ChildSection(child, classes);
  if (input.children.empty())
    html += "<section><p>No child's progress was found for this book.</p></section>\n";
  return html + "</body>\n</html>\n";
}

std::string ProgressReport::Style(const ReportInput& input, PictureClasses& classes) {
  std::string css = kCss;
  if (const std::string head = HtmlText::PictureDataUri(input.robotHead); !head.empty())
    css += ".robot{background-image:url(" + head + ")}\n";
  // Each picture once, however often the page shows it.
  for (const ChildSummary& child : input.children)
    for (const ChildSummary::Word& word : child.words) {
      if (classes.count(word.key)) continue;
      const auto found = input.pictures.find(word.key);
      // A word skipped here or below gets no class, and Picture then shows an empty disc for it.
      if (found == input.pictures.end()) continue;
      const std::string uri = HtmlText::PictureDataUri(found->second);
      if (uri.empty()) continue;
      // Numbered by the map's size before the insert: p0, p1, p2. The number grows only when a
      // class is stored, so names stay unique, and the characters of a word key never reach the
      // CSS.
      const std::string name = "p" + std::to_string(classes.size());
      classes.emplace(word.key, name);
      // The address can stand unquoted in url() because base64 text has no spaces, brackets or
      // quotes.
      css += "." + name + "{background-image:url(" + uri + ")}\n";
    }
  return css;
}

// A key without a class still gives a .pic span, so the layout keeps its size. extraClass is
// joined on directly and has to bring its own leading space.
std::string ProgressReport::Picture(const std::string& key, const PictureClasses& classes,
                                    const std::string& extraClass) {
  const auto found = classes.find(key);
  const std::string picture = found == classes.end() ? std::string() : " " + found->second;
  return "<span class=\"pic" + picture + extraClass + "\"></span>";
}

std::string ProgressReport::Robot(const ChildSummary& child) {
  const std::size_t count = ProfileList::kRobotColours.size();
  // A negative robot becomes 0 before the cast, which would otherwise make it a huge index. A
  // number past the end wraps round, so a robot equal to count gets the first colour again. The
  // colour list must not be empty, or the remainder would divide by zero.
  const std::uint32_t rgb =
      ProfileList::kRobotColours[static_cast<std::size_t>(std::max(0, child.robot)) % count];
  // Room for exactly '#', six digits and the terminator. The mask keeps the value to six digits:
  // 0xA7B4C2 gives "#A7B4C2".
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return std::string("<span class=\"robot\" style=\"background-color:") + colour + "\"></span>";
}

// Needs at least one child. A word that only a later child has gets no column, though it still
// counts in that child's own totals.
std::string ProgressReport::ClassTable(const ReportInput& input, const PictureClasses& classes) {
  // The columns are the first child's words: every child plays the same book.
  const std::vector<ChildSummary::Word>& words = input.children.front().words;
  std::string html = "<section class=\"class-table\" id=\"class\"><h2>The class</h2>";
  html += Legend();
  html +=
      "<table><thead><tr><th class=\"name\">Child</th><th>Map</th><th>Minutes, 14 days</th>"
      "<th>Known</th>";
  for (const ChildSummary::Word& word : words)
    html += "<th class=\"wordhead\" title=\"" + E(word.spelling) + "\">" +
            Picture(word.key, classes, "") + "<span class=\"spell\">" + E(word.spelling) +
            "</span></th>";
  html += "</tr></thead><tbody>";
  for (const ChildSummary& child : input.children) {
    html += "<tr><td class=\"name\">" + E(DisplayName(child)) + "</td><td>" +
            std::to_string(child.NodesDone()) + " of " + std::to_string(child.nodes.size()) +
            "</td><td>" + HtmlText::Number(child.MinutesInDays()) + "</td><td>" +
            std::to_string(child.WordsIn(WordState::Known)) + " of " +
            std::to_string(child.words.size()) + "</td>";
    for (const ChildSummary::Word& column : words) {
      // The child's words are matched by key, not by position, so lists in a different order still
      // line up. A column word missing from the child's list stays not yet seen.
      WordState state = WordState::NotYetSeen;
      for (const ChildSummary::Word& word : child.words)
        if (word.key == column.key) state = word.state;
      const std::string name(ChildSummary::StateName(state));
      html += "<td class=\"state " + std::string(StateClass(state)) + "\" title=\"" +
              E(DisplayName(child)) + ", " + E(column.spelling) + ": " + name +
              "\"><span class=\"mark\">" + StateMark(state) + "</span></td>";
    }
    html += "</tr>";
  }
  return html + "</tbody></table></section>\n";
}

std::string ProgressReport::ChildSection(const ChildSummary& child, const PictureClasses& classes) {
  std::string html = "<section class=\"child\" id=\"child-" + E(child.profileId) + "\">";
  html += "<div class=\"who\">" + Robot(child) + "<h2 class=\"child-name\">" +
          E(DisplayName(child)) + "</h2></div>";
  html += "<p class=\"facts\">" + std::to_string(child.NodesDone()) + " of " +
          std::to_string(child.nodes.size()) + " places of the map done &middot; " +
          std::to_string(child.WordsIn(WordState::Known)) + " words known, " +
          std::to_string(child.WordsIn(WordState::Learning)) + " learning, " +
          std::to_string(child.WordsIn(WordState::NotYetSeen)) + " not yet seen &middot; " +
          HtmlText::Number(child.MinutesInDays()) + " minutes in the last " +
          std::to_string(child.days.size()) + " days</p>";
  for (const std::string& note : child.notes) html += "<p class=\"note\">" + E(note) + "</p>";

  html += "<div class=\"columns\"><div class=\"words\"><h3>The book's words</h3>";
  html += Legend() + "<div class=\"grid\">";
  for (const ChildSummary::Word& word : child.words) {
    const std::string state(ChildSummary::StateName(word.state));
    html += "<div class=\"word " + std::string(StateClass(word.state)) + "\" title=\"" +
            E(word.spelling) + ": " + state + "\">" + Picture(word.key, classes, "") +
            "<span class=\"mark\">" + StateMark(word.state) + "</span> " + E(word.spelling) +
            "</div>";
  }
  // The chart is added as finished markup and must not be escaped; the same goes for MinutesChart
  // below.
  html += "</div></div><div class=\"side\"><h3>The map</h3>" + ReportCharts::MapChart(child.nodes);
  // Without reviews the heading is left out as well, unlike the missed words below, which keep
  // theirs above a sentence.
  if (!child.reviews.empty()) {
    html += "<h3>Reviews' best scores</h3><table class=\"reviews\">";
    for (const ChildSummary::ReviewScore& review : child.reviews)
      html +=
          "<tr><td>" + E(review.name) + "</td><td>" + std::to_string(review.best) + "</td></tr>";
    html += "</table>";
  }
  html += "<h3>Most often missed</h3>";
  if (child.mostMissed.empty()) {
    html += "<p>No word missed yet.</p>";
  } else {
    html += "<ol class=\"missed\">";
    // Classes were made from the children's word lists, so a missed word whose key is in none of
    // them shows a plain tile. A negative miss count is raised to 0 before the cast, which would
    // otherwise turn it into a huge number.
    for (const ChildSummary::Missed& missed : child.mostMissed)
      html += "<li>" + Picture(missed.key, classes, "") + "<span>" + E(missed.spelling) +
              "</span><span class=\"count\">" +
              Plural(static_cast<std::size_t>(std::max(0, missed.misses)), "miss", "misses") +
              "</span></li>";
    html += "</ol>";
  }
  html += "<h3>Minutes played per day</h3>" + ReportCharts::MinutesChart(child);
  return html + "</div></div></section>\n";
}
