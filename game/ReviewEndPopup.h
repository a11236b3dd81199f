// ReviewEndPopup: the end popup of a review — its title, the points, the best
// score kept as the review's trophy, and a badge whose tier follows the
// book's score thresholds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameEndPopup.h"

class ReviewEndPopup : public GameEndPopup {
  ENGINE_COMPONENT(ReviewEndPopup)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    GameEndPopup::RegisterFields(r);
    r.Field("badge", &ReviewEndPopup::badge)
        .Field("scoreText", &ReviewEndPopup::scoreText)
        .Field("titleText", &ReviewEndPopup::titleText);
  }

  engine::Handle<engine::Image> badge;
  engine::Handle<engine::Text> scoreText;
  engine::Handle<engine::Text> titleText;

  // The review's end: `reviewStageName` is the review's name in the level list.
  void UpdateReviewDisplay(int score, const std::string& reviewStageName,
                           const std::vector<SpritePtr>& achievements);
  void OnSpriteLoad(SpritePtr spr);

 private:
  void KeepTrophy(int review, int score);
  // The highest tier whose threshold `score` reaches; 0 for none.
  int Tier(int score);
  void HideBadge();

  std::string badgeName_;
  std::uint64_t badgeRequest_ = 0;  // the fill whose badge load may show
  std::array<bool, 4> warnedThreshold_{};
};
