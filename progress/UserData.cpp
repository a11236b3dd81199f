#include "progress/UserData.h"

#include <algorithm>
#include <limits>

namespace {

std::vector<std::int32_t> Zeros(int count) {
  return std::vector<std::int32_t>(static_cast<std::size_t>(std::max(count, 0)), 0);
}

void Clamp(const char* name, std::int32_t& value, std::int32_t low, std::int32_t high,
           std::vector<std::string>& changes) {
  const std::int32_t fitted = std::clamp(value, low, high);
  if (fitted == value) return;
  // Written before the assignment, while the old value is still there: a bonus of 5 gives
  // "currentBonus 5 -> 3".
  changes.push_back(std::string(name) + " " + std::to_string(value) + " -> " +
                    std::to_string(fitted));
  value = fitted;
}

// Later scenes index these lists by unit, achievement, review and tutorial, so
// each must have exactly the book's size and only values the game can write.
void FitList(const char* name, std::optional<std::vector<std::int32_t>>& list, int size,
             std::int32_t low, std::int32_t high, std::vector<std::string>& changes) {
  const auto wanted = static_cast<std::size_t>(std::max(size, 0));
  if (!list) {
    list = Zeros(size);
    changes.push_back(std::string(name) + " missing -> " + std::to_string(wanted) + " zeros");
    return;
  }
  if (list->size() != wanted) {
    changes.push_back(std::string(name) + " " + std::to_string(list->size()) + " entries -> " +
                      std::to_string(wanted));
    // Cuts or pads at the end, so surviving entries keep their index: {1, 0, 1} fitted to 2
    // becomes {1, 0}.
    list->resize(wanted, 0);
  }
  int outOfRange = 0;
  for (std::int32_t& value : *list) {
    const std::int32_t fitted = std::clamp(value, low, high);
    // The comparison adds 1 for each altered value, giving one line per list instead of one per
    // entry.
    outOfRange += fitted != value;
    value = fitted;
  }
  if (outOfRange > 0)
    changes.push_back(std::string(name) + " " + std::to_string(outOfRange) +
                      " values out of range clamped");
}

}  // namespace

void UserData::InitialiseUser(const std::string& newBookId, int numUnits, int numAchievements) {
  if (initialised) return;
  bookId = newBookId;
  currentBonus = 0;
  initialised = true;
  isFirstRun = true;
  isSoundEnabled = true;
  isMusicEnabled = true;
  currentUnit = 1;
  currentStage = 1;
  achievements = Zeros(numAchievements);
  completedUnits = Zeros(numUnits);
  trophies = Zeros(kTrophyCount);
  tutorialStatus = Zeros(kTutorialCount);
}

std::vector<std::string> UserData::FitToBook(const std::string& bookOfTheFile, int numUnits,
                                             int numAchievements) {
  numUnits = std::max(numUnits, 0);
  std::vector<std::string> changes;
  // The file is the book's by its name; the map's variant and the book's special
  // words go by this field, so an empty or missing one would lose them.
  if (bookId != bookOfTheFile) {
    changes.push_back("bookId " + (bookId ? "'" + *bookId + "'" : std::string("missing")) +
                      " -> '" + bookOfTheFile + "'");
    bookId = bookOfTheFile;
  }
  // One past the last node is a finished course: every node open.
  Clamp("currentUnit", currentUnit, 1, numUnits + 1, changes);
  Clamp("currentStage", currentStage, 1, kStageCount, changes);
  Clamp("currentBonus", currentBonus, 0, kMaxBonus, changes);
  FitList("achievements", achievements, numAchievements, 0, 1, changes);
  FitList("trophies", trophies, kTrophyCount, 0, std::numeric_limits<std::int32_t>::max(), changes);
  FitList("completedUnits", completedUnits, numUnits, 0, 1, changes);
  FitList("tutorialStatus", tutorialStatus, kTutorialCount, 0, 1, changes);
  return changes;
}
