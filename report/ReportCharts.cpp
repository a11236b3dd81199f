/*
 * Builds two charts as SVG strings from a child's summary, keeping no state between calls. Each
 * method first works out the drawing's size from the number of items, then appends one group per
 * node or day, placed by its index. Colours are left to the page's style through class names,
 * while titles and labels carry the state and numbers as text. Node names and captions are escaped
 * before they enter the markup.
 */
#include "report/ReportCharts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "report/HtmlText.h"

namespace {

std::string Num(double value) { return HtmlText::Number(value); }

// A day's minutes as drawn: never below nothing, never a number that is not one.
double Minutes(const ChildSummary::Day& day) {
  // The finite check is needed for infinity, which std::max would let through into the total and
  // the labels.
  return std::isfinite(day.minutes) ? std::max(0.0, day.minutes) : 0.0;
}

}  // namespace

std::string ReportCharts::MapChart(const std::vector<ChildSummary::Node>& nodes) {
  constexpr double kStep = 76, kRadius = 30, kMargin = 40;
  const std::size_t count = nodes.size();
  const std::size_t perRow = static_cast<std::size_t>(kNodesPerRow);
  // Rounds up: 23 nodes give (23 + 9) / 10 = 3 rows. At least one row and one column are kept,
  // because the sizes below subtract 1 from unsigned counts and an empty map would wrap round to a
  // huge number.
  const std::size_t rows = std::max<std::size_t>(1, (count + perRow - 1) / perRow);
  const std::size_t columns = std::min(std::max<std::size_t>(count, 1), perRow);
  // With 23 nodes the drawing is 80 + 76 * 9 = 764 wide and 80 + 76 * 2 + 10 = 242 high.
  const double width = kMargin * 2 + kStep * static_cast<double>(columns - 1);
  const double height = kMargin * 2 + kStep * static_cast<double>(rows - 1) + 10;
  std::size_t done = 0;
  for (const ChildSummary::Node& node : nodes) done += node.done ? 1 : 0;
  std::string svg = "<svg class=\"map-chart\" role=\"img\" width=\"" + Num(width) + "\" height=\"" +
                    Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
                    "\" aria-label=\"" + std::to_string(done) + " of " + std::to_string(count) +
                    " places of the map done\">";
  for (std::size_t i = 0; i < count; ++i) {
    const ChildSummary::Node& node = nodes[i];
    // Index 12 falls in column 2 of row 1, so its centre is at x = 192, y = 116.
    const double x = kMargin + kStep * static_cast<double>(i % perRow);
    const double y = kMargin + kStep * static_cast<double>(i / perRow);
    // The path runs from edge to edge of two neighbours, 76 - 60 = 16 long. None is drawn after
    // the last node or at a row's end, as the next node starts again at the left.
    if (i + 1 < count && (i + 1) % perRow != 0)
      svg += "<line x1=\"" + Num(x + kRadius) + "\" y1=\"" + Num(y) + "\" x2=\"" +
             Num(x + kStep - kRadius) + "\" y2=\"" + Num(y) + "\" class=\"path\"/>";
    const std::string kind =
        std::string(node.review ? "review" : "unit") + (node.done ? " done" : " open");
    svg += "<g class=\"node " + kind + "\"><title>" + HtmlText::Escape(node.name) +
           (node.done ? ": done" : ": not done yet") + "</title>";
    if (node.review)
      svg += "<rect x=\"" + Num(x - kRadius) + "\" y=\"" + Num(y - kRadius) + "\" width=\"" +
             Num(2 * kRadius) + "\" height=\"" + Num(2 * kRadius) + "\" rx=\"12\"/>";
    else
      svg += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + Num(kRadius) + "\"/>";
    // A text's y is its baseline, so 8 is added to bring the caption down to about the middle of
    // the shape. A node without a caption shows its place in the list, counted from 1.
    svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(y + 8) + "\">" +
           HtmlText::Escape(node.caption.empty() ? std::to_string(i + 1) : node.caption) +
           "</text></g>";
  }
  return svg + "</svg>";
}

std::string ReportCharts::MinutesChart(const ChildSummary& child) {
  const std::vector<ChildSummary::Day>& days = child.days;
  constexpr double kLeft = 56, kTop = 30, kPlotHeight = 200, kBarStep = 52, kBarWidth = 34;
  constexpr double kBottom = 56;
  // Seven days give 56 + 52 * 7 + 10 = 430; the height is 286 for any number of days.
  const double width = kLeft + kBarStep * static_cast<double>(days.size()) + 10;
  const double height = kTop + kPlotHeight + kBottom;
  double total = 0;
  for (const ChildSummary::Day& day : days) total += Minutes(day);
  // Bar heights are divided by this value, so the scale must stay above zero even for a child who
  // has not played.
  const int top = child.MinutesScaleTop();
  // SVG's y grows downwards, so the zero line is at 230 and a bar's top is found by subtracting
  // its height.
  const double base = kTop + kPlotHeight;
  std::string svg = "<svg class=\"minutes-chart\" role=\"img\" width=\"" + Num(width) +
                    "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " +
                    Num(height) + "\" aria-label=\"Minutes played per day: " + Num(total) + " in " +
                    std::to_string(days.size()) + " days\">";
  // Grid lines for nothing, half and the full scale, at y = 230, 130 and 30.
  for (const double share : {0.0, 0.5, 1.0}) {
    const double y = base - kPlotHeight * share;
    svg += "<line class=\"grid\" x1=\"" + Num(kLeft - 6) + "\" y1=\"" + Num(y) + "\" x2=\"" +
           Num(width - 6) + "\" y2=\"" + Num(y) + "\"/>";
    svg += "<text class=\"scale\" x=\"" + Num(kLeft - 12) + "\" y=\"" + Num(y + 6) + "\">" +
           Num(top * share) + "</text>";
  }
  for (std::size_t i = 0; i < days.size(); ++i) {
    const ChildSummary::Day& day = days[i];
    // Limits the bar to the plot if a day exceeds the scale; its labels still give the full
    // minutes. With a top of 60, 45 minutes make a bar 200 * 45 / 60 = 150 high, starting at y =
    // 80.
    const double minutes = std::min(Minutes(day), static_cast<double>(top));
    const double barHeight = kPlotHeight * minutes / top;
    // Centres the bar in its step with 9 free on each side: the first one starts at x = 65.
    const double x = kLeft + kBarStep * static_cast<double>(i) + (kBarStep - kBarWidth) / 2;
    const double middle = x + kBarWidth / 2;
    const std::string date = ChildSummary::DateText(day.date);
    svg += "<g class=\"day\"><title>" + date + ": " + Num(Minutes(day)) + " minutes</title>";
    svg += "<rect class=\"bar\" x=\"" + Num(x) + "\" y=\"" + Num(base - barHeight) + "\" width=\"" +
           Num(kBarWidth) + "\" height=\"" + Num(barHeight) + "\"/>";
    // A day without play gets no number above its flat bar, but keeps its weekday and date.
    if (Minutes(day) > 0)
      svg += "<text class=\"value\" x=\"" + Num(middle) + "\" y=\"" + Num(base - barHeight - 8) +
             "\">" + Num(Minutes(day)) + "</text>";
    const unsigned dayOfMonth = static_cast<unsigned>(std::chrono::year_month_day{day.date}.day());
    svg += "<text class=\"weekday\" x=\"" + Num(middle) + "\" y=\"" + Num(base + 24) + "\">" +
           std::string(ChildSummary::WeekdayText(day.date)) + "</text>";
    svg += "<text class=\"date\" x=\"" + Num(middle) + "\" y=\"" + Num(base + 46) + "\">" +
           std::to_string(dayOfMonth) + "</text></g>";
  }
  return svg + "</svg>";
}
