#include "progress/UserData.h"

#include <algorithm>

namespace {

constexpr int kTrophyCount = 4;  // reviews 1 to 3 and the final review
constexpr int kTutorialCount = 5;

std::vector<std::int32_t> Zeros(int count) {
  return std::vector<std::int32_t>(static_cast<std::size_t>(std::max(count, 0)), 0);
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
