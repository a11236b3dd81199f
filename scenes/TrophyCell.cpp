/*
 * Fills one trophy cell from a review's number and score. The score is compared with a threshold
 * per tier from the game settings, and the outcome is kept in lit_, which TierLit reads later. A
 * reached tier's badge has its grey material taken off.
 */
#include "scenes/TrophyCell.h"

#include <optional>
#include <string>

#include "core/GameManager.h"
#include "engine/base/Log.h"

namespace {

// Position t holds the key of tier t + 1, so the order here must match trophyImages.
constexpr std::string_view kThresholdKeys[TrophyCell::kTierCount] = {
    GameManager::REVIEW_SCORE_TIER1, GameManager::REVIEW_SCORE_TIER2,
    GameManager::REVIEW_SCORE_TIER3, GameManager::REVIEW_SCORE_TIER4};

}  // namespace

void TrophyCell::InitTrophyCell(int reviewId, int reviewScore) {
  if (engine::Text* text = stageText.Get())
    text->text = reviewId > 3 ? std::string("Final review") : "Review " + std::to_string(reviewId);
  UpdateTrophies(reviewScore);
}

void TrophyCell::UpdateTrophies(int score) {
  if (trophies.size() != trophyImages.size())
    GetLog().Warning("TrophyCell: " + Owner().Name() + " has " + std::to_string(trophies.size()) +
                     " badge pictures for " + std::to_string(trophyImages.size()) +
                     " badge images");
  for (std::size_t k = 0; k < trophyImages.size() && k < trophies.size(); ++k)
    if (engine::Image* image = trophyImages[k].Get()) image->sprite = trophies[k];
  if (engine::Text* text = scoreText.Get()) text->text = std::to_string(score);

  const GameManager* game = GameManager::Instance();
  for (int t = 0; t < kTierCount; ++t) {
    std::optional<std::int32_t> threshold;
    if (game)
      if (const auto found = game->settings.find(kThresholdKeys[t]); found != game->settings.end())
        threshold = found->second.AsInt32();
    if (!threshold)
      // A tier the book sets no number for is never reached.
      GetLog().Warning("TrophyCell: no integer setting '" + std::string(kThresholdKeys[t]) +
                       "'; that badge stays grey");
    // Reaching the number exactly counts: a score of 50 against a threshold of 50 is lit, 49 is
    // not. The result is kept even where the cell has no image for the tier.
    lit_[static_cast<std::size_t>(t)] = threshold && score >= *threshold;
    if (lit_[static_cast<std::size_t>(t)] && static_cast<std::size_t>(t) < trophyImages.size())
      if (engine::Image* image = trophyImages[static_cast<std::size_t>(t)].Get())
        image->material = engine::ImageMaterial::None;
  }
}

bool TrophyCell::TierLit(int tier) const {
  // Callers count tiers from 1 and lit_ from 0: tier 2 reads lit_[1], and a tier outside the range
  // answers false.
  return tier >= 1 && tier <= kTierCount && lit_[static_cast<std::size_t>(tier - 1)];
}
