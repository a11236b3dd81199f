// LevelLine: one node line of the level list — "index,name,text,type,next,
// keys" — split and read by the rules every reader shares. Course reads each
// line of a book with it once; wwbundle's book check uses the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LevelLine {
 public:
  static constexpr std::size_t kFieldCount = 6;  // cardKeys may be later, it is always the last
  static constexpr std::size_t kUnitTypeField = 3;
  static constexpr std::size_t kNextUnitField = 4;
  static constexpr std::int32_t kSingleTap = 1;
  static constexpr std::int32_t kDragAndDrop = 2;
  static constexpr std::int32_t kDoubleTap = 3;
  static constexpr std::int32_t kReview = 4;
  static constexpr std::int32_t kLastNode = -1;  // nextUnit of the last line

  std::int32_t unitIndex = 0;
  std::string unitName;
  std::string nodeText;
  std::int32_t unitType = 0;
  std::int32_t nextUnit = 0;
  std::vector<std::string> cardKeys;

  // A unit is played by a game of its type; any other line is a review.
  bool IsUnit() const;
  // The trophy slot a review's name gives: 4 for a final review ("final" in
  // any case), 1 to 3 when the name ends in exactly that number; none else.
  static std::optional<int> ReviewNumber(std::string_view unitName);

  // The card keys a game deals and practice shows: a line end left on a key
  // is dropped (never one of its letters) and an empty key is left out; the
  // 1-based places of the empty ones go to `skipped` when it is given.
  std::vector<std::string> DealtKeys(std::vector<std::size_t>* skipped = nullptr) const;

  // Split at every ","; empty fields stay.
  static std::vector<std::string> SplitFields(std::string_view line);
  // Field `index` as a signed 32-bit decimal number (blanks around it and a
  // leading "+" allowed); throws std::out_of_range or std::invalid_argument
  // naming line `unitId` and the field.
  static std::int32_t IntField(const std::vector<std::string>& fields, std::size_t index,
                               std::int32_t unitId);
  // Every field of line `unitId`; false with each problem in `problems`. The
  // fields that are there are kept even when others cannot be read.
  static bool Read(std::string_view line, std::int32_t unitId, LevelLine& out,
                   std::vector<std::string>& problems);
};
