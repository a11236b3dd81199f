// TrophyCell: one review's row in the trophy scene — its name, its best
// score and its four badges, each in colour once the score reaches the
// book's threshold for that tier and greyed (as the scene draws it) before.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class TrophyCell : public engine::Behaviour {
  ENGINE_COMPONENT(TrophyCell)

 public:
  static constexpr int kTierCount = 4;

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("stageText", &TrophyCell::stageText)
        .Field("scoreText", &TrophyCell::scoreText)
        .Field("trophies", &TrophyCell::trophies)
        .Field("trophyImages", &TrophyCell::trophyImages);
  }

  engine::Handle<engine::Text> stageText;
  engine::Handle<engine::Text> scoreText;
  std::vector<std::shared_ptr<const engine::Sprite>> trophies;
  std::vector<engine::Handle<engine::Image>> trophyImages;

  // Review 1 to 3, or above 3 the final review.
  void InitTrophyCell(int reviewId, int reviewScore);
  void UpdateTrophies(int score);

  // Whether badge tier t (1 to 4) is in colour after the last update.
  bool TierLit(int tier) const;

 private:
  std::array<bool, kTierCount> lit_{};
};
