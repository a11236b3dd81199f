// ReportCharts: the report's pictures of a child's progress as inline SVG —
// the book's map with its nodes done, and the minutes played per day as bars.
// Each chart carries its numbers as text too, for a reader without colour.
#pragma once

#include <string>
#include <vector>

#include "summary/ChildSummary.h"

class ReportCharts {
 public:
  // The nodes in map order as discs, filled when done, in rows of kNodesPerRow.
  static std::string MapChart(const std::vector<ChildSummary::Node>& nodes);
  // One bar a day, oldest on the left, each labelled with its weekday and date.
  static std::string MinutesChart(const ChildSummary& child);

  static constexpr int kNodesPerRow = 10;
};
