#include "core/GameManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

// Level-list fields are split at every ","; empty fields stay.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma = line.find(','); comma != std::string::npos;
       comma = line.find(',', start)) {
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A signed 32-bit decimal number. Surrounding blanks and a leading "+" are
// accepted, as any general integer parse would.
std::int32_t ParseField(const std::vector<std::string>& fields, std::size_t index,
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
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    throw std::out_of_range(where + ": not a 32-bit integer: '" + fields[index] + "'");
  }
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw std::invalid_argument(where + ": not a decimal integer: '" + fields[index] + "'");
  }
  return value;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

void GameManager::OnCreate() {
  const engine::Handle<GameManager> self(this);
  GameRuntime::Answers().provided.gamePaused = [self] {
    const GameManager* game = self.Get();
    return game && game->isPaused;
  };
}

std::vector<std::string> GameManager::LineFields(std::int32_t unitId) const {
  if (unitId < 0 || static_cast<std::size_t>(unitId) >= levelData.size()) {
    throw std::out_of_range("level line " + std::to_string(unitId) + " does not exist");
  }
  return SplitFields(levelData[static_cast<std::size_t>(unitId)]);
}

std::int32_t GameManager::FindNextUnit(std::int32_t diff) const {
  // In 64 bits so that a huge diff reads as past the end instead of wrapping.
  const std::int64_t last = static_cast<std::int64_t>(levelData.size()) - 1;
  const std::int64_t unit = static_cast<std::int64_t>(selectedUnit) + diff;
  if (unit > last) return -1;
  if (unit < 0) throw std::out_of_range("level line " + std::to_string(unit) + " does not exist");
  const auto id = static_cast<std::int32_t>(unit);
  return ParseField(LineFields(id), 4, id);
}

std::int32_t GameManager::FindNextUnitType(std::int32_t thisUnit) const {
  const std::int64_t last = static_cast<std::int64_t>(levelData.size()) - 1;
  if (thisUnit >= last) return -1;
  return ParseField(LineFields(thisUnit + 1), 3, thisUnit + 1);
}

std::optional<std::string> GameManager::FindReviewName(std::int32_t thisUnit) const {
  const std::int64_t last = static_cast<std::int64_t>(levelData.size()) - 1;
  if (thisUnit > last) return std::nullopt;
  std::vector<std::string> fields = LineFields(thisUnit);
  if (fields.size() < 2) {
    throw std::out_of_range("level line " + std::to_string(thisUnit) +
                            " field 1: the line has only " + std::to_string(fields.size()) +
                            " fields");
  }
  return std::move(fields[1]);
}

std::optional<SpecialWord> GameManager::FindSpecialWord(const std::string& word) const {
  UserDataManager* users = UserDataManager::Instance();
  if (!users || !users->currentUser || !users->currentUser->bookId) return std::nullopt;
  return FindSpecialWord(word, *users->currentUser->bookId);
}

std::optional<SpecialWord> GameManager::FindSpecialWord(const std::string& word,
                                                        std::string_view bookId) const {
  const std::string book = Lower(bookId);
  for (const SpecialWord& special : specialWords) {
    if (special.key == word && Lower(special.book) == book) {
      if (engine::World* world = GameRuntime::World()) {
        world->GetLog().Warning("Found special " + word);
      }
      return special;
    }
  }
  return std::nullopt;
}
