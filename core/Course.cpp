/*
 * Turns the level list's lines into nodes once and answers later lookups from that result. Read
 * skips the header, parses each line into its own node slot and gathers what is wrong with it. A
 * bad line keeps its slot, so a unit id is its position plus one throughout. The lookups rest on
 * that numbering, and the map check on the unit count made here.
 */
#include "core/Course.h"

#include "core/MapLayout.h"

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Sizes(std::size_t units, std::size_t reviews) {
  return Count(units + reviews, "node", "nodes") + " (" + Count(units, "unit", "units") + " and " +
         Count(reviews, "review", "reviews") + ")";
}

}  // namespace

std::string Course::Problem::Text() const {
  return "line " + std::to_string(fileLine) + " (node " + std::to_string(fileLine - 1) +
         "): " + message;
}

Course Course::Read(const std::vector<std::string>& lines) {
  Course course;
  const std::size_t count = lines.empty() ? 0 : lines.size() - 1;
  // Sized once up front, so the `line` reference below stays valid and a line that fails still
  // holds its place.
  course.nodes_.resize(count);
  course.readable_.assign(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& text = lines[i + 1];
    const auto unitId = static_cast<std::int32_t>(i + 1);
    LevelLine& line = course.nodes_[i];
    std::vector<std::string> found;
    if (text.find_first_not_of(" \t\r") == std::string::npos) {
      found.push_back("an empty line, which the map counts as a node where the course stops");
    } else if (LevelLine::Read(text, unitId, line, found)) {
      // Only a fully read line gets the checks below; fields left at 0 would add misleading
      // complaints about its index or type.
      course.readable_[i] = true;
      // In 64 bits: an index near the top of int32 must not wrap into a real id.
      if (static_cast<std::int64_t>(line.unitIndex) + 1 != unitId)
        found.push_back("the index is " + std::to_string(line.unitIndex) +
                        ", which names another node; this node's index is " +
                        std::to_string(unitId - 1));
      if (line.unitType < LevelLine::kSingleTap || line.unitType > LevelLine::kReview)
        found.push_back("game type " + std::to_string(line.unitType) +
                        " is played by no game (1 single tap, 2 drag and drop, 3 double tap, "
                        "4 review)");
      if (line.DealtKeys().empty())
        found.push_back("no card keys, so its game has nothing to deal");
    }
    if (line.IsUnit()) ++course.units_;
    if (found.empty()) continue;
    // One problem a line, however many things are wrong with it.
    std::string message = found.front();
    for (std::size_t k = 1; k < found.size(); ++k) message += "; " + found[k];
    course.problems_.push_back({i + 2, std::move(message)});
  }
  return course;
}

const LevelLine* Course::Node(std::int64_t unitId) const {
  if (unitId < 1 || unitId > static_cast<std::int64_t>(nodes_.size())) return nullptr;
  return &nodes_[static_cast<std::size_t>(unitId - 1)];
}

bool Course::Readable(std::int64_t unitId) const {
  return Node(unitId) && readable_[static_cast<std::size_t>(unitId - 1)];
}

std::vector<int> Course::ReviewNumbers() const {
  std::vector<int> numbers;
  for (const LevelLine& line : nodes_)
    if (!line.IsUnit())
      if (const std::optional<int> number = LevelLine::ReviewNumber(line.unitName))
        numbers.push_back(*number);
  return numbers;
}

std::optional<std::string> Course::MisfitFor(const MapLayout& layout) const {
  // Each kind must fit by itself: 41 units and 3 reviews do not fit 40 and 4, though both total
  // 44. A smaller course fits.
  if (UnitCount() <= layout.unitNodes && ReviewCount() <= layout.reviewNodes) return std::nullopt;
  return "the level list has " + Sizes(UnitCount(), ReviewCount()) +
         ", but the map of this book has " + Sizes(layout.unitNodes, layout.reviewNodes);
}
