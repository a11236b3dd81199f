/*
 * Keeps the level list as raw lines beside the course read from them, and answers lookups on that
 * course, the settings and the special words. SetLevelData replaces lines and course together, so
 * the node lookups match the lines last set. A lookup that finds nothing answers with a sentinel
 * or an empty value for the caller to check.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Text.h"
#include "engine/object/World.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

void GameManager::OnCreate() {
  // The callback holds a handle instead of this, so once the manager is gone it answers "not
  // paused".
  const engine::Handle<GameManager> self(this);
  GameRuntime::Answers().provided.gamePaused = [self] {
    const GameManager* game = self.Get();
    return game && game->isPaused;
  };
}

void GameManager::SetLevelData(std::vector<std::string> lines) {
  levelData = std::move(lines);
  // Read from the member, because the move above has emptied the parameter.
  course = Course::Read(levelData);
  if (engine::World* world = GameRuntime::World())
    for (const Course::Problem& problem : course.Problems())
      world->GetLog().Error("Level list " + problem.Text());
}

std::int32_t GameManager::FindNextUnit(std::int32_t diff) const {
  // In 64 bits so that a huge diff reads as past the end instead of wrapping.
  const LevelLine* line = course.Node(static_cast<std::int64_t>(selectedUnit) + diff);
  return line ? line->nextUnit : LevelLine::kLastNode;
}

std::int32_t GameManager::FindNextUnitType(std::int32_t thisUnit) const {
  // Widened before the addition, so the largest 32-bit unit cannot overflow and simply finds no
  // node.
  const LevelLine* line = course.Node(static_cast<std::int64_t>(thisUnit) + 1);
  return line ? line->unitType : -1;
}

std::optional<std::string> GameManager::FindReviewName(std::int32_t thisUnit) const {
  const LevelLine* line = course.Node(thisUnit);
  if (!line) return std::nullopt;
  return line->unitName;
}

std::string GameManager::BookId() const {
  const auto it = settings.find(BOOKID);
  return it == settings.end() ? std::string() : std::string(it->second.AsText().value_or(""));
}

std::optional<SpecialWord> GameManager::FindSpecialWord(const std::string& word) const {
  UserDataManager* users = UserDataManager::Instance();
  if (!users || !users->currentUser || !users->currentUser->bookId) return std::nullopt;
  return FindSpecialWord(word, *users->currentUser->bookId);
}

const SpecialWord* GameManager::SpecialWordFor(const std::vector<SpecialWord>& specialWords,
                                               std::string_view word, std::string_view bookId) {
  // Only the book ignores case: book "A1" matches "a1", but key "Cat" does not match the word
  // "cat".
  const std::string book = engine::ToLowerAscii(bookId);
  for (const SpecialWord& special : specialWords)
    if (special.key == word && engine::ToLowerAscii(special.book) == book) return &special;
  return nullptr;
}

std::optional<SpecialWord> GameManager::FindSpecialWord(const std::string& word,
                                                        std::string_view bookId) const {
  const SpecialWord* special = SpecialWordFor(specialWords, word, bookId);
  if (!special) return std::nullopt;
  if (engine::World* world = GameRuntime::World()) world->GetLog().Warning("Found special " + word);
  // Returns a copy, so the caller's result does not depend on the list staying unchanged.
  return *special;
}
