/*
 * Turns one comma-separated line of the level list into a node's texts, numbers and card keys, and
 * answers questions about its name and keys. Read splits the line, parses the numbers through
 * IntField and cuts the last field into keys at its semicolons. It reports problems as text
 * instead of throwing, so the caller keeps whatever could be read.
 */
#include "core/LevelLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <system_error>

#include "engine/base/Text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Matches anywhere in the name but minds case: "Unit 3" counts, "unit 3" does not.
bool LevelLine::IsUnit() const {
  return unitName.find("Unit") != std::string::npos ||
         unitName.find("Chapter") != std::string::npos;
}

std::optional<int> LevelLine::ReviewNumber(std::string_view unitName) {
  const std::string lower = engine::ToLowerAscii(unitName);
  // Checked before the number, so "Final Review 2" answers 4.
  if (lower.find("final") != std::string::npos) return 4;
  std::size_t digits = unitName.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(unitName[digits - 1]))) --digits;
  // The whole run of trailing digits is compared, so "Review 12" and "Review 02" answer none
  // instead of 2.
  const std::string_view number = unitName.substr(digits);
  if (number == "1") return 1;
  if (number == "2") return 2;
  if (number == "3") return 3;
  return std::nullopt;
}

// Drops line-end characters and leaves out keys that end up empty. Keys "a", "" and "b\r" deal "a"
// and "b" and add 2 to skipped, which counts from one.
std::vector<std::string> LevelLine::DealtKeys(std::vector<std::size_t>* skipped) const {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < cardKeys.size(); ++i) {
    std::string key = cardKeys[i];
    while (!key.empty() && (key.back() == '\r' || key.back() == '\n')) key.pop_back();
    if (!key.empty())
      keys.push_back(std::move(key));
    else if (skipped)
      skipped->push_back(i + 1);
  }
  return keys;
}

// Knows no quoting, and empty fields are kept: "a,,b," gives four fields, and an empty line gives
// one empty field.
std::vector<std::string> LevelLine::SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma = line.find(','); comma != std::string_view::npos;
       comma = line.find(',', start)) {
    fields.emplace_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  fields.emplace_back(line.substr(start));
  return fields;
}

std::int32_t LevelLine::IntField(const std::vector<std::string>& fields, std::size_t index,
                                 std::int32_t unitId) {
  const std::string where =
      "level line " + std::to_string(unitId) + " field " + std::to_string(index);
  if (index >= fields.size()) {
    throw std::out_of_range(where + ": the line has only " + std::to_string(fields.size()) +
                            " fields");
  }
  std::string_view text = fields[index];
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars accepts no plus sign, so one is dropped: "+5" reads as 5, while "+-5" keeps its
  // plus and is refused.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    throw std::out_of_range(where + ": not a 32-bit integer: '" + fields[index] + "'");
  }
  // Parsing has to reach the end of the text, so "12x" is refused instead of reading as 12.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw std::invalid_argument(where + ": not a decimal integer: '" + fields[index] + "'");
  }
  return value;
}

bool LevelLine::Read(std::string_view line, std::int32_t unitId, LevelLine& out,
                     std::vector<std::string>& problems) {
  const std::size_t before = problems.size();
  const std::vector<std::string> fields = SplitFields(line);
  out.unitName = fields.size() > 1 ? fields[1] : std::string();
  out.nodeText = fields.size() > 2 ? fields[2] : std::string();
  out.cardKeys.clear();
  // A short line keeps its name and text, but its card keys stay empty and the numbers in out are
  // not touched.
  if (fields.size() < kFieldCount) {
    problems.push_back(std::to_string(fields.size()) + " fields where a node line has at least " +
                       std::to_string(kFieldCount) + " (index,name,text,type,next,keys)");
    return false;
  }
  // A bad number leaves its target as it was and reading goes on, so one line can report several
  // problems.
  auto number = [&](std::size_t index, const char* name, std::int32_t& into) {
    try {
      into = IntField(fields, index, unitId);
    } catch (const std::exception&) {
      problems.push_back(std::string(name) + " (field " + std::to_string(index) +
                         ") is not a 32-bit decimal integer: '" + fields[index] + "'");
    }
  };
  number(0, "the index", out.unitIndex);
  number(kUnitTypeField, "the game type", out.unitType);
  number(kNextUnitField, "next", out.nextUnit);
  // Keys come from the last field, wherever it falls: "x;y" gives two keys, and an empty field
  // gives one empty key.
  const std::string& keys = fields.back();
  std::size_t start = 0;
  for (std::size_t semi = keys.find(';'); semi != std::string::npos; semi = keys.find(';', start)) {
    out.cardKeys.push_back(keys.substr(start, semi - start));
    start = semi + 1;
  }
  out.cardKeys.push_back(keys.substr(start));
  // Compares counts because the list may already hold problems from earlier lines.
  return problems.size() == before;
}
