// ProgressReport: the grown-up's report as one self-contained HTML page — for
// each child the map's places done, the book's words with their state, the
// words most often missed, the minutes played per day and the reviews' best
// scores; for two or more children first a class table, one row a child and
// one column a word. Inline CSS and SVG, the pictures as data addresses: no
// script, no font or file from elsewhere, so it opens anywhere, offline.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "summary/ChildSummary.h"

struct ReportInput {
  std::string bookId;
  std::string bookTitle;  // empty: the id names the book
  std::string madeOn;     // when, as the grown-up reads it: "2027-01-01 20:15"
  std::vector<ChildSummary> children;
  // The card pictures (PNG or JPEG) by card key; a word without one shows its spelling only.
  std::map<std::string, std::vector<std::uint8_t>> pictures;
  // The robots' head (PNG), drawn on each child's colour beside the name; may be empty.
  std::vector<std::uint8_t> robotHead;
};

class ProgressReport {
 public:
  static std::string Html(const ReportInput& input);

 private:
  using PictureClasses = std::map<std::string, std::string>;  // card key -> CSS class

  static std::string Style(const ReportInput& input, PictureClasses& classes);
  static std::string ClassTable(const ReportInput& input, const PictureClasses& classes);
  static std::string ChildSection(const ChildSummary& child, const PictureClasses& classes);
  static std::string Picture(const std::string& key, const PictureClasses& classes,
                             const std::string& extraClass);
  static std::string Robot(const ChildSummary& child);
};
