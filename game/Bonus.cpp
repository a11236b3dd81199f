/*
 * Fills a liquid gauge as points come in and turns each full gauge into a stored bonus, up to a
 * fixed maximum. The stored count lives in the player record, while the gauge level lives only in
 * this object. Changes go through Pop, which animates the object and redraws the slots, button and
 * gauge when the animation ends. Start must pick the record before the first draw. Nothing here
 * writes the record to disk.
 */
#include "game/Bonus.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/AudioManager.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "game/ScalePop.h"
#include "progress/UserDataManager.h"

// A source playing on its own blank record has a pointer into itself, so the copy points at its
// own record instead. A shared player record stays shared.
Bonus::Bonus(const Bonus& other)
    : engine::Behaviour(other),
      blueBlob(other.blueBlob),
      purpleBlob(other.purpleBlob),
      purpleButton(other.purpleButton),
      liquid(other.liquid),
      firstBonus(other.firstBonus),
      secondBonus(other.secondBonus),
      thirdBonus(other.thirdBonus),
      fillSnd(other.fillSnd),
      scaleSize(other.scaleSize),
      tweenTime(other.tweenTime),
      tweening(other.tweening),
      liquidLevel(other.liquidLevel),
      currentUser(other.currentUser == &other.ownRecord_ ? &ownRecord_ : other.currentUser),
      ownRecord_(other.ownRecord_) {}

void Bonus::Start() {
  UserDataManager* store = UserDataManager::Instance();
  if (store && store->currentUser) {
    currentUser = &*store->currentUser;
  } else {
    // Play on with a blank record: the bonuses earned here are simply not kept.
    GetLog().Warning("Bonus: no player record; stored bonuses are not kept");
    currentUser = &ownRecord_;
  }
  InitialiseBonusGUI();
}

// Falls back to the blank record, so calls made before Start still have one to work on.
UserData& Bonus::Record() { return currentUser ? *currentUser : ownRecord_; }

void Bonus::InitialiseBonusGUI() {
  // The level is not kept between scenes: it starts full only when the maximum is stored, else
  // empty.
  liquidLevel = Record().currentBonus == UserData::kMaxBonus ? 100 : 0;
  UpdateDisplay();
}

// Surplus is dropped, not carried over: 80 plus 30 gives 110, which earns one bonus and restarts
// the gauge at 0.
void Bonus::AddLiquid(int moreLiquid) {
  liquidLevel += moreLiquid;
  if (liquidLevel < 100) {
    UpdateDisplay();
    return;
  }
  SetFill(static_cast<float>(liquidLevel) / 100);
  UserData& user = Record();
  ++user.currentBonus;
  if (user.currentBonus < UserData::kMaxBonus) {
    PlayFillSound();
    // Cleared before Pop, because a pop already under way redraws at once and would show the old
    // level.
    liquidLevel = 0;
    Pop();  // the slots show the new bonus when the pop ends
  } else if (user.currentBonus == UserData::kMaxBonus) {
    Pop();
    PlayFillSound();
    // The gauge stays full while all three are stored.
    user.currentBonus = UserData::kMaxBonus;
    liquidLevel = 100;
  } else {
    // Three were stored already: nothing more to earn.
    user.currentBonus = UserData::kMaxBonus;
    liquidLevel = 100;
  }
}

void Bonus::RemoveBonusStreak() {
  if (liquidLevel <= 0) return;
  engine::Image* gauge = liquid.Get();
  if (!gauge) {
    GetLog().Warning("Bonus: no liquid gauge on " + Owner().Name());
    ResetLiquid();
    return;
  }
  engine::TweenOptions options;
  options.time = tweenTime * 0.5f;
  options.ease = engine::Ease::InBack;
  // The level drops only when the shrink ends; stored bonuses are untouched.
  options.onComplete = [this] { ResetLiquid(); };
  ScaleTo(gauge->Owner(), {.x = 0.1f, .y = 0.1f}, std::move(options));
}

void Bonus::ResetLiquid() {
  liquidLevel = 0;
  SetFill(0);
  if (engine::Image* gauge = liquid.Get()) {
    engine::Transform& t = gauge->GetTransform();
    engine::Vector3 scale = t.LocalScale();
    // Undoes the shrink to 0.1, or the next filling would be drawn tiny.
    scale.x = 1;
    scale.y = 1;
    t.SetLocalScale(scale);
  }
}

void Bonus::UseBonus() {
  UserData& user = Record();
  if (user.currentBonus > 0) --user.currentBonus;
  // Going from three stored to two empties the gauge, while a partial level such as 40 is kept.
  if (liquidLevel >= 100) liquidLevel = 0;  // the gauge was held full by three stored
  if (engine::SceneObject* button = purpleButton.Get()) button->SetActive(false);
  Pop();  // the slots and the button follow when the pop ends
}

void Bonus::UpdateDisplay() {
  const int stored = Record().currentBonus;
  // Blank all slots first, so a spent bonus disappears; with two stored, the first and second then
  // turn purple.
  for (engine::Image* slot : {firstBonus.Get(), secondBonus.Get(), thirdBonus.Get()})
    if (slot) slot->sprite = blueBlob;
  if (engine::Image* slot = thirdBonus.Get(); slot && stored > 2) slot->sprite = purpleBlob;
  if (engine::Image* slot = secondBonus.Get(); slot && stored > 1) slot->sprite = purpleBlob;
  if (engine::Image* slot = firstBonus.Get(); slot && stored > 0) slot->sprite = purpleBlob;
  if (engine::SceneObject* button = purpleButton.Get()) button->SetActive(stored != 0);
  SetFill(static_cast<float>(liquidLevel) / 100);
}

void Bonus::Pop() {
  if (tweening) {
    UpdateDisplay();  // a pop is under way: show the change now instead
    return;
  }
  tweening = true;
  // Growing and springing back take half of tweenTime each; StopTween then clears the flag.
  ScalePop::Grow(*this, scaleSize, tweenTime * 0.5f, [this] { ScaleBack(); });
}

void Bonus::ScaleBack() {
  ScalePop::SpringBack(*this, tweenTime * 0.5f, [this] { StopTween(); });
}

void Bonus::StopTween() {
  tweening = false;
  UpdateDisplay();
}

void Bonus::SetFill(float amount) {
  if (engine::Image* gauge = liquid.Get()) gauge->SetFillAmount(amount);
}

void Bonus::PlayFillSound() {
  if (!fillSnd) {
    GetLog().Warning("Bonus: no fill sound on " + Owner().Name());
    return;
  }
  AudioManager* audio = AudioManager::Main();
  if (!audio) {
    GetLog().Warning("Bonus: no audio manager to play the fill sound");
    return;
  }
  // A sound that fails is only logged, so AddLiquid can still finish its update.
  try {
    audio->PlayNewSound(fillSnd);
  } catch (const std::exception& e) {
    GetLog().Error(std::string("Bonus: fill sound not played: ") + e.what());
  }
}
