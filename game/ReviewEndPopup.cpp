/*
 * Fills the end popup of a review from its score and stage name. UpdateReviewDisplay sets the
 * texts, sound and character, has KeepTrophy raise the stored best score, opens the popup and only
 * then asks for the badge, whose tier comes from Tier. The picture arrives through a callback to
 * OnSpriteLoad, and badgeRequest_ ties it to the fill that asked for it. A name that is no review
 * still opens the popup, without trophy or badge.
 */
#include "game/ReviewEndPopup.h"

#include <array>
#include <optional>
#include <string_view>

#include "assets/AssetLoadingManager.h"
#include "core/GameManager.h"
#include "core/LevelLine.h"
#include "engine/base/Log.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"

namespace {

std::string Title(std::optional<int> review) {
  if (!review) return "REVIEW\nCOMPLETE";
  if (*review == 4) return "FINAL REVIEW\nCOMPLETE";
  return "REVIEW " + std::to_string(*review) + "\nCOMPLETE";
}

}  // namespace

void ReviewEndPopup::UpdateReviewDisplay(int score, const std::string& reviewStageName,
                                         const std::vector<SpritePtr>& achievements) {
  if (engine::Text* label = scoreText.Get()) label->text = std::to_string(score);
  // Any score but zero counts as a success here, even one below the lowest badge threshold.
  const bool scored = score != 0;
  if (engine::Text* label = congratsTxt.Get()) label->text = scored ? "Great job!" : "Try again!";
  PlaySound(scored ? clear : loose, scored ? "clear" : "loose");
  ShowCharacter(scored ? happy : sad);

  const std::optional<int> review = LevelLine::ReviewNumber(reviewStageName);
  if (!review)
    GetLog().Warning("ReviewEndPopup: \"" + reviewStageName +
                     "\" names no review (final, 1, 2 or 3); no trophy and no badge");
  else
    KeepTrophy(*review, score);
  if (engine::Text* label = titleText.Get()) label->text = Title(review);

  OpenPopup(achievements);

  // Only this fill's badge may land: an earlier fill's load that comes later
  // would show a badge the new score did not earn.
  const std::uint64_t request = ++badgeRequest_;
  // The count went up before this test, so a fill that earns no badge also turns away an earlier
  // load still under way.
  const int tier = review ? Tier(score) : 0;
  if (tier == 0) {
    HideBadge();
    return;
  }
  // Review 2 at tier 3 asks for badge_2_3. The tier is 0 without a review, so the number is
  // present here.
  const std::string name = "badge_" + std::to_string(*review) + "_" + std::to_string(tier);
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  if (!assets) {
    GetLog().Warning("ReviewEndPopup: no asset manager to load " + name);
    HideBadge();
    return;
  }
  // Set before the load starts, as OnSpriteLoad names it when no picture comes.
  badgeName_ = name;
  assets->LoadSpriteFromCommon(*this, name, [this, request](SpritePtr spr) {
    if (request == badgeRequest_) OnSpriteLoad(spr);
  });
}

void ReviewEndPopup::OnSpriteLoad(SpritePtr spr) {
  if (!spr) {
    GetLog().Warning("ReviewEndPopup: the badge picture " + badgeName_ + " did not load");
    HideBadge();
    return;
  }
  if (engine::Image* picture = badge.Get()) {
    picture->sprite = spr;
    // HideBadge switches the whole object off, so a new picture has to switch it on again.
    picture->Owner().SetActive(true);
  } else {
    GetLog().Warning("ReviewEndPopup: no badge image on " + Owner().Name());
  }
}

void ReviewEndPopup::KeepTrophy(int review, int score) {
  UserDataManager* users = UserDataManager::Instance();
  UserData* player = users && users->currentUser ? &*users->currentUser : nullptr;
  if (!player || !player->trophies) {
    GetLog().Warning("ReviewEndPopup: no player record with trophies; the score is not kept");
    return;
  }
  std::vector<std::int32_t>& trophies = *player->trophies;
  // Reviews count from 1 and slots from 0, the final review 4 using slot 3. A review of 0 would
  // wrap to a huge slot, which the size test below turns away.
  const std::size_t slot = static_cast<std::size_t>(review - 1);
  if (slot >= trophies.size()) {
    GetLog().Warning("ReviewEndPopup: the record has no trophy for review " +
                     std::to_string(review));
    return;
  }
  // The best score stays; the controller's save writes it.
  if (trophies[slot] < score) trophies[slot] = score;
}

int ReviewEndPopup::Tier(int score) {
  static constexpr std::array<std::string_view, 4> kKeys = {
      GameManager::REVIEW_SCORE_TIER1, GameManager::REVIEW_SCORE_TIER2,
      GameManager::REVIEW_SCORE_TIER3, GameManager::REVIEW_SCORE_TIER4};
  const GameManager* game = GameManager::Instance();
  // Goes from the top down, so the first threshold reached is the best one. With thresholds of
  // 100, 200, 300 and 400, a score of 250 fails tiers 4 and 3 and returns 2; were the second
  // missing, it would return 1.
  for (int tier = 4; tier >= 1; --tier) {
    const std::string_view key = kKeys[static_cast<std::size_t>(tier - 1)];
    std::optional<std::int32_t> threshold;
    if (game) {
      const auto found = game->settings.find(key);
      if (found != game->settings.end()) threshold = found->second.AsInt32();
    }
    if (!threshold) {
      // A book without this threshold earns no such badge; said once per popup.
      if (!warnedThreshold_[static_cast<std::size_t>(tier - 1)]) {
        warnedThreshold_[static_cast<std::size_t>(tier - 1)] = true;
        GetLog().Warning("ReviewEndPopup: the setting " + std::string(key) +
                         " is missing or not a whole number; no badge of tier " +
                         std::to_string(tier));
      }
      continue;
    }
    if (score >= *threshold) return tier;
  }
  return 0;
}

void ReviewEndPopup::HideBadge() {
  if (engine::Image* picture = badge.Get()) {
    picture->sprite = nullptr;
    picture->Owner().SetActive(false);
  }
}
