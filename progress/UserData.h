// UserData: one player's record for one book — sound and music switches,
// place on the level map, bonus charges, achievements, best review scores,
// completed units and tutorial flags. Plain data; SerialiseHelper writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class UserData {
 public:
  static constexpr int kTrophyCount = 4;  // reviews 1 to 3 and the final review
  static constexpr int kTutorialCount = 5;
  static constexpr int kStageCount = 3;
  static constexpr int kMaxBonus = 3;

  // The constructor values are what a read leaves in a field whose element is absent.
  bool isFirstRun = false;
  bool isSoundEnabled = true;
  bool isMusicEnabled = true;
  std::int32_t currentUnit = 1;
  std::int32_t currentStage = 1;
  std::int32_t currentBonus = 0;
  // Empty and none are different in the save file: an empty element or no element.
  std::optional<std::string> bookId = std::string();
  std::optional<std::vector<std::int32_t>> achievements;
  std::optional<std::vector<std::int32_t>> trophies;
  std::optional<std::vector<std::int32_t>> completedUnits;
  std::optional<std::vector<std::int32_t>> tutorialStatus;

  // Fills a fresh record for a new player; a second call changes nothing.
  // A zero or negative count gives an empty list.
  void InitialiseUser(const std::string& newBookId, int numUnits, int numAchievements);
  // Brings a record read from a file into the range of the book it is played with:
  // the book id set to the book's (the one the save file is named by), lists padded
  // with zeros or cut to the book's sizes, flags to 0 or 1, the unit, stage and bonus
  // clamped. Returns what was changed, one line each; empty when the record already fitted.
  std::vector<std::string> FitToBook(const std::string& bookOfTheFile, int numUnits,
                                     int numAchievements);
  // Never saved, so a record read from a file is not initialised.
  bool IsInitialised() const { return initialised; }

  bool operator==(const UserData&) const = default;

 private:
  bool initialised = false;
};
