// TrophyScene: what the player has earned — a row per review with its best
// score and badge tiers, and every achievement, in colour once earned and
// greyed without its title before (in the untimed pace, the two a stage's
// clock earns say "Timed only" instead). It only reads the player record.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/UserData.h"
#include "scenes/TrophyCell.h"

class TrophyScene : public engine::Behaviour {
  ENGINE_COMPONENT(TrophyScene)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("trophyCells", &TrophyScene::trophyCells)
        .Field("achievementTitles", &TrophyScene::achievementTitles)
        .Field("achievementIcons", &TrophyScene::achievementIcons)
        .Field("achievementTexts", &TrophyScene::achievementTexts)
        .Field("clickSnd", &TrophyScene::clickSnd)
        .Operation("BackToLevel", &TrophyScene::BackToLevel);
  }

  // [0] to [2] reviews 1 to 3, [3] the final review; the rows of reviews the
  // book does not have are hidden and the others close up.
  std::vector<engine::Handle<TrophyCell>> trophyCells;
  std::vector<engine::Handle<engine::SceneObject>> achievementTitles;
  std::vector<engine::Handle<engine::Image>> achievementIcons;
  std::vector<engine::Handle<engine::Text>> achievementTexts;
  std::shared_ptr<const engine::AudioClip> clickSnd;

  // Under a stage clock's achievement not earned, in the untimed pace.
  static constexpr const char* kTimedGamesOnly = "Timed only";

  void InitTrophies();
  void InitAchievements();
  void BackToLevel();

 protected:
  void Start() override;
  void Update() override;

 private:
  UserData currentUser;
};
