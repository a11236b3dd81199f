// Bonus: the unit games' bonus meter — three slots for the bonuses the
// player has stored (kept in the player record from game to game), a liquid
// gauge that fills with correct answers and turns into a stored bonus when
// full, and the button that spends one. A wrong answer drains the gauge.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "progress/UserData.h"

class Bonus : public engine::Behaviour {
  ENGINE_COMPONENT(Bonus)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("blueBlob", &Bonus::blueBlob)
        .Field("purpleBlob", &Bonus::purpleBlob)
        .Field("purpleButton", &Bonus::purpleButton)
        .Field("liquid", &Bonus::liquid)
        .Field("firstBonus", &Bonus::firstBonus)
        .Field("secondBonus", &Bonus::secondBonus)
        .Field("thirdBonus", &Bonus::thirdBonus)
        .Field("fillSnd", &Bonus::fillSnd)
        .Field("scaleSize", &Bonus::scaleSize)
        .Field("tweenTime", &Bonus::tweenTime)
        .Field("tweening", &Bonus::tweening)
        .Field("liquidLevel", &Bonus::liquidLevel)
        .Operation("InitialiseBonusGUI", &Bonus::InitialiseBonusGUI)
        .Operation("RemoveBonusStreak", &Bonus::RemoveBonusStreak)
        .Operation("UseBonus", &Bonus::UseBonus)
        .Operation("UpdateDisplay", &Bonus::UpdateDisplay)
        .Operation("Pop", &Bonus::Pop)
        .Operation("ScaleBack", &Bonus::ScaleBack)
        .Operation("StopTween", &Bonus::StopTween)
        .Operation("ResetLiquid", &Bonus::ResetLiquid);
  }

  Bonus() = default;
  // A copy points at the same player record, or at its own fallback.
  Bonus(const Bonus& other);

  std::shared_ptr<const engine::Sprite> blueBlob;    // an empty slot
  std::shared_ptr<const engine::Sprite> purpleBlob;  // a stored bonus
  engine::Handle<engine::SceneObject> purpleButton;  // spends one; shown while any are stored
  engine::Handle<engine::Image> liquid;              // filled image: the gauge
  engine::Handle<engine::Image> firstBonus;
  engine::Handle<engine::Image> secondBonus;
  engine::Handle<engine::Image> thirdBonus;
  std::shared_ptr<const engine::AudioClip> fillSnd;  // a bonus earned
  float scaleSize = 1.2f;
  float tweenTime = 1.0f;  // a whole pop; the drain takes half
  bool tweening = false;
  int liquidLevel = 0;  // percent, 0 to 100
  // The player record whose currentBonus (0 to 3) is the stored count; taken
  // from the player record store when the meter starts. Never null once
  // started: without a record the meter keeps a blank one of its own.
  UserData* currentUser = nullptr;

  // The gauge starts empty, or full while three bonuses are stored.
  void InitialiseBonusGUI();
  // A correct answer: fills the gauge, storing a bonus when it is full.
  void AddLiquid(int moreLiquid);
  // A wrong answer: drains the gauge; stored bonuses stay.
  void RemoveBonusStreak();
  // Spends a stored bonus; the slots show it when the pop ends.
  void UseBonus();

  void UpdateDisplay();
  void Pop();
  void ScaleBack();
  void StopTween();
  void ResetLiquid();

 protected:
  void Start() override;

 private:
  UserData& Record();
  void SetFill(float amount);
  void PlayFillSound();

  UserData ownRecord_;  // stands in when the store holds no player record
};
