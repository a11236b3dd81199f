// Score: the unit games' score meter, "12" over "/20", whose background
// climbs through four pictures as the score nears the target and pops when
// the picture changes. It posts its notification when the target is reached.
// The end popup uses the same meter as a still display (ForceDisplay).
#pragma once

#include <memory>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Score : public engine::Behaviour {
  ENGINE_COMPONENT(Score)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("baseRenderer", &Score::baseRenderer)
        .Field("level1", &Score::level1)
        .Field("level2", &Score::level2)
        .Field("level3", &Score::level3)
        .Field("level4", &Score::level4)
        .Field("currentScoreTxt", &Score::currentScoreTxt)
        .Field("targetScoreTxt", &Score::targetScoreTxt)
        .Field("targetScore", &Score::targetScore)
        .Field("currentScore", &Score::currentScore)
        .Field("scoreAchieveNotificationName", &Score::scoreAchieveNotificationName)
        .Field("scaleSize", &Score::scaleSize)
        .Field("tweenTime", &Score::tweenTime)
        .Field("tweening", &Score::tweening)
        .Operation("UpdateDisplay", &Score::UpdateDisplay)
        .Operation("Pop", &Score::Pop)
        .Operation("ScaleBack", &Score::ScaleBack)
        .Operation("StopTween", &Score::StopTween);
  }

  engine::Handle<engine::Image> baseRenderer;
  std::shared_ptr<const engine::Sprite> level1;  // below a quarter of the target
  std::shared_ptr<const engine::Sprite> level2;  // a quarter to below two thirds
  std::shared_ptr<const engine::Sprite> level3;  // two thirds to below the target
  std::shared_ptr<const engine::Sprite> level4;  // the target reached
  engine::Handle<engine::Text> currentScoreTxt;
  engine::Handle<engine::Text> targetScoreTxt;  // "/" and the target
  float targetScore = 0;
  float currentScore = 0;
  std::string scoreAchieveNotificationName;
  float scaleSize = 1.5f;
  float tweenTime = 1.0f;  // a whole pop: half up, half back
  bool tweening = false;

  // A fresh game: no score yet, the game's goal as target.
  void InitialiseScoreGUI(int newTarget);
  // Shows the game's score, never more than the target; posts the
  // notification on every update at or above the target.
  void UpdateScore(int newScore);
  void UpdateDisplay();
  // The end popup's still display: no pop, no notification, the meter's own
  // score and target left as they are.
  void ForceDisplay(int tmpScore, int tmpTarget);

  void Pop();
  void ScaleBack();
  void StopTween();
};
