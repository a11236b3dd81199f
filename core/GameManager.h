// GameManager: the game state that lives for the whole run — the parsed
// settings, level list, achievements and special words, the five character
// templates, and the player's current selection — plus the level-list lookups.
#pragma once

#include <array>
#include <cstdint>
#include <functional>  // std::less<> of the settings table
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Achievement.h"
#include "core/Course.h"
#include "core/SettingValue.h"
#include "core/SpecialWord.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/Template.h"
#include "runtime/Singleton.h"

class GameManager : public Singleton<GameManager> {
  ENGINE_COMPONENT(GameManager)

 public:
  // Keys of the settings file (the "tire" spelling is the file's).
  static constexpr std::string_view REVIEW_SCORE_TIER1 = "review_score_tire1";
  static constexpr std::string_view REVIEW_SCORE_TIER2 = "review_score_tire2";
  static constexpr std::string_view REVIEW_SCORE_TIER3 = "review_score_tire3";
  static constexpr std::string_view REVIEW_SCORE_TIER4 = "review_score_tire4";
  static constexpr std::string_view STAGEB_TIME = "stage_b_time_duration";
  static constexpr std::string_view STAGEC_TIME = "stage_c_time_duration";
  static constexpr std::string_view BOOKID = "Book";
  // Keys a book may leave out: its map and its pages, chosen by the book id
  // when they are not there (MapLayout, SettingsPopup).
  static constexpr std::string_view MAP_LAYOUT = "mapLayout";
  static constexpr std::string_view LICENCE_PAGE = "licencePage";
  static constexpr std::string_view CREDITS_PAGE = "creditsPage";

  static constexpr std::size_t kCharacterCount = 5;

  // The content fields are empty until the boot parses their files.
  bool isPaused = false;
  std::map<std::string, SettingValue, std::less<>> settings;
  std::vector<Achievement> achievements;
  std::vector<SpecialWord> specialWords;
  std::array<std::shared_ptr<const engine::Template>, kCharacterCount> AllCharacters;
  engine::Handle<engine::SceneObject> introAnimObj;
  std::string artQuality;
  std::int32_t selectedUnit = 1;
  std::int32_t currentUnitType = 1;
  std::int32_t selectedDifficulty = 1;
  bool isReloading = false;

  // The level list as the book has it: one entry per line, without its line
  // end (a CRLF's carriage return included), so a last card key is used as it
  // is; line 0 is the header.
  const std::vector<std::string>& LevelData() const { return levelData; }
  // The course those lines make, read once when they were set.
  const Course& GetCourse() const { return course; }
  // The settings' book id ("Book"); empty before the settings are read.
  std::string BookId() const;
  // Replaces the level list and reads its course, logging each line that
  // cannot be played through once, at error level.
  void SetLevelData(std::vector<std::string> lines);

  // The lookups answer from the course and never throw: a line that could
  // not be read answers 0 or empty in the fields it lacks.
  // Field 4 (nextUnit) of the node at selectedUnit + diff; -1 where there is none.
  std::int32_t FindNextUnit(std::int32_t diff) const;
  // Field 3 (unitType) of the node after thisUnit; -1 when thisUnit is the last.
  std::int32_t FindNextUnitType(std::int32_t thisUnit) const;
  // Field 1 (unitName) of the node at thisUnit; none where there is no node.
  std::optional<std::string> FindReviewName(std::int32_t thisUnit) const;
  // The override of card key `word` for the current player's book, or none;
  // logs a warning when one is found. Asked after boot: with no player record
  // (or one without a book) there is no book to compare and it finds none.
  std::optional<SpecialWord> FindSpecialWord(const std::string& word) const;
  // The same for a given book id.
  std::optional<SpecialWord> FindSpecialWord(const std::string& word,
                                             std::string_view bookId) const;
  // The rule of both, on any list and without logging: the first entry for
  // `word` (exactly) whose book is `bookId` ignoring case.
  static const SpecialWord* SpecialWordFor(const std::vector<SpecialWord>& specialWords,
                                           std::string_view word, std::string_view bookId);

 protected:
  // Answers the pause flag for the touch dispatcher while it exists.
  void OnCreate() override;

 private:
  std::vector<std::string> levelData;
  Course course;
};
