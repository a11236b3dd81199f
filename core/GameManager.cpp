/*
 * Answers lookups over the parsed level list and special words, and publishes the pause flag. The
 * level lookups turn a line number into fields through LineFields, which splits the line anew on
 * each call. Running past the last line gives -1 or nullopt, while a negative line number or a
 * malformed field throws. Both FindSpecialWord overloads end in the one static matching rule.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "core/LevelLine.h"
#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // UTF-8 bytes become where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

void GameManager::OnCreate() {
  // The answer captures a handle instead of this, so a manager that no longer resolves reads as
  // not paused.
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
  return LevelLine::SplitFields(levelData[static_cast<std::size_t>(unitId)]);
}

std::int32_t GameManager::FindNextUnit(std::int32_t diff) const {
  // In 64 bits so that a huge diff reads as past the end instead of wrapping.
  const std::int64_t last = static_cast<std::int64_t>(levelData.size()) - 1;
  const std::int64_t unit = static_cast<std::int64_t>(selectedUnit) + diff;
  if (unit > last) return -1;
  if (unit < 0) throw std::out_of_range("level line " + std::to_string(unit) + " does not exist");
  const auto id = static_cast<std::int32_t>(unit);
  return LevelLine::IntField(LineFields(id), LevelLine::kNextUnitField, id);
}

std::int32_t GameManager::FindNextUnitType(std::int32_t thisUnit) const {
  const std::int64_t last = static_cast<std::int64_t>(levelData.size()) - 1;
  // Returning here first keeps thisUnit + 1 from overflowing at the largest int32.
  if (thisUnit >= last) return -1;
  return LevelLine::IntField(LineFields(thisUnit + 1), LevelLine::kUnitTypeField, thisUnit + 1);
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

// The result points into specialWords, so it is valid only while that vector lives and is not
// changed.
const SpecialWord* GameManager::SpecialWordFor(const std::vector<SpecialWord>& specialWords,
                                               std::string_view word, std::string_view bookId) {
  const std::string book = Lower(bookId);
  for (const SpecialWord& special : specialWords)
    if (special.key == word && Lower(special.book) == book) return &special;
  return nullptr;
}

std::optional<SpecialWord> GameManager::FindSpecialWord(const std::string& word,
                                                        std::string_view bookId) const {
  const SpecialWord* special = SpecialWordFor(specialWords, word, bookId);
  if (!special) return std::nullopt;
  if (engine::World* world = GameRuntime::World()) world->GetLog().Warning("Found special " + word);
  // Returns a copy, which stays valid when the list is parsed again.
  return *special;
}
