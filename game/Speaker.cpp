/*
 * Plays a word's sound while an icon steps through its frames, and shows the spelling in a bubble
 * on a repeat. Say stores the word, lets CheckSpecialWords replace its sound and spelling,
 * requests the clip and schedules SpriteChange, which invokes itself again until the frames run
 * out. SayAgain reuses the stored clip and also opens the bubble, which StopTween fills in. Both
 * call CancelAnimation before InitialiseSpeakerGUI, so a leftover step cannot disturb the reset
 * icon.
 */
#include "game/Speaker.h"

#include <exception>
#include <optional>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NotificationNames.h"
#include "core/WindowManager.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenEngine.h"

namespace {

constexpr const char* kBubbleTween = "speakerBubble";
constexpr double kTapHoldTime = 0.8;  // the last frame stays up after a tap

}  // namespace

void Speaker::Start() {
  if (textBase) {
    // Height and depth stay as the scene set them; the bubble opens by growing its width from 0.1
    // to 1.
    lScl = textBase->GetTransform().LocalScale();
    lScl.x = 0.1f;
  } else {
    GetLog().Error("Speaker: no textBase on " + Owner().Name() + "; the spelling is not shown");
  }
  if (speakerFrames.empty())
    GetLog().Error("Speaker: no speakerFrames on " + Owner().Name() + "; the icon stays still");
  Observe(NotificationNames::kOnSpeakerTap,
          [this](const engine::Notification&) { OnSpeakerTap(); });
  // A game may ask its first question before the speaker starts: that word's
  // animation is under way and must not be reset.
  if (sayRequest_ == 0) InitialiseSpeakerGUI();
}

void Speaker::InitialiseSpeakerGUI() {
  if (itemText) itemText->text.clear();
  if (textBase) textBase->SetActive(false);
  ShowFrame(0);
}

void Speaker::Say(const std::string& newWord) {
  GetLog().Info("Saying " + newWord);
  CancelAnimation();
  InitialiseSpeakerGUI();
  currentWord = newWord;
  // Spelling and sound start as the word itself, so a word without a special entry, or a scene
  // without a GameManager, uses the card key for both.
  currentWordSpelling = newWord;
  currentWordSound = newWord;
  CheckSpecialWords();

  // Only this request's sound may be stored and played: an earlier word's
  // load that lands later is dropped, and a tap meanwhile plays nothing.
  const std::uint64_t request = ++sayRequest_;
  // Cleared before the load is requested, because the callback fills it; clearing it afterwards
  // could wipe a clip that had already arrived.
  audioClip = nullptr;
  if (AssetLoadingManager* loader = AssetLoadingManager::Instance()) {
    loader->LoadSoundAsset(
        *this, currentWordSound,
        [this, request, sound = currentWordSound](std::shared_ptr<const engine::AudioClip> clip) {
          if (request != sayRequest_) return;
          if (!clip) {
            GetLog().Warning("Speaker: no sound \"" + sound + "\" for \"" + currentWord +
                             "\"; the word is shown only");
            return;
          }
          OnSoundLoad(std::move(clip));
        });
  } else {
    GetLog().Warning("Speaker: no asset manager to load \"" + currentWordSound + "\"");
  }

  changeCount = 0;
  tappedDialog = false;
  if (!speakerFrames.empty()) Invoke("SpriteChange", spriteSwitchTime);
}

void Speaker::CheckSpecialWords() {
  GameManager* game = GameManager::Instance();
  if (!game) return;
  if (const std::optional<SpecialWord> special = game->FindSpecialWord(currentWord)) {
    currentWordSound = special->sound;
    currentWordSpelling = special->spell;
  }
}

void Speaker::OnSoundLoad(std::shared_ptr<const engine::AudioClip> aClip) {
  audioClip = std::move(aClip);
  PlayWord();
}

// Drops taps while the window has game interaction switched off. SayAgain itself has no such
// check, so game code can repeat the word at those times too.
void Speaker::OnSpeakerTap() {
  if (currentWord.empty()) return;
  WindowManager* window = WindowManager::Instance();
  if (!window || !window->gameUIInteractionEnabled) return;
  SayAgain();
}

void Speaker::SayAgain() {
  if (currentWord.empty()) return;
  GetLog().Info("Repeating " + currentWord);
  CancelAnimation();
  InitialiseSpeakerGUI();
  // The request number is not raised here, so a clip still loading is accepted when it lands and
  // is played then.
  if (audioClip)
    PlayWord();
  else
    GetLog().Info("Speaker: the sound of \"" + currentWord + "\" is not here; showing it only");

  changeCount = 0;
  tappedDialog = true;
  if (!speakerFrames.empty()) Invoke("SpriteChange", spriteSwitchTime);

  if (!textBase) return;
  textBase->GetTransform().SetLocalScale(lScl);
  textBase->SetActive(true);
  engine::TweenOptions options;
  options.time = baseTweenTime;
  options.ease = engine::Ease::OutCubic;
  options.name = kBubbleTween;
  options.onComplete = [this] { StopTween(); };
  ScaleTo(*textBase, {.x = 1.0f}, std::move(options));
}

void Speaker::SpriteChange() {
  const int frames = static_cast<int>(speakerFrames.size());
  ++changeCount;
  if (changeCount >= frames) {
    if (tappedDialog) {
      Invoke("RevertSprite", kTapHoldTime);
      changeCount = frames - 1;
    } else {
      changeCount = 0;
    }
  } else {
    Invoke("SpriteChange", spriteSwitchTime);
  }
  ShowFrame(changeCount);
}

void Speaker::RevertSprite() { ShowFrame(0); }

// Runs when the bubble has reached full width. The spelling then stays up until the next
// InitialiseSpeakerGUI, as RevertSprite resets the icon alone.
void Speaker::StopTween() {
  if (itemText) itemText->text = currentWordSpelling;
}

void Speaker::CancelAnimation() {
  // A step left pending would start a second chain advancing the same changeCount, and a pending
  // revert would put the resting frame into the new animation.
  CancelInvoke("SpriteChange");
  CancelInvoke("RevertSprite");
  // A bubble still opening would fill in the old spelling when it ends.
  if (textBase) Tweens().Stop(*textBase, kBubbleTween);
}

void Speaker::ShowFrame(int index) {
  if (!speakerRenderer || index < 0 || index >= static_cast<int>(speakerFrames.size())) return;
  speakerRenderer->sprite = speakerFrames[static_cast<std::size_t>(index)];
}

void Speaker::PlayWord() {
  if (!audioClip) return;
  AudioManager* audio = AudioManager::Main();
  if (!audio) {
    GetLog().Warning("Speaker: no audio manager to say \"" + currentWord + "\"");
    return;
  }
  // SayAgain plays the sound before it schedules the icon and bubble, so an exception leaving here
  // would cost the child those as well.
  try {
    audio->PlayNewSound(audioClip, false, false, {});
  } catch (const std::exception& e) {
    GetLog().Warning(std::string("Speaker: \"") + currentWord + "\" not played: " + e.what());
  }
}
