// Speaker: the loudspeaker button of every game scene. A question hands it
// the card key: it says the word and steps its icon through the frames. A tap
// says the word again and opens a bubble with its spelling. The book's
// special words change the spelling shown and the sound played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Speaker : public engine::Behaviour {
  ENGINE_COMPONENT(Speaker)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("speakerFrames", &Speaker::speakerFrames)
        .Field("itemText", &Speaker::itemText)
        .Field("textBase", &Speaker::textBase)
        .Field("speakerRenderer", &Speaker::speakerRenderer)
        .Field("baseTweenTime", &Speaker::baseTweenTime)
        .Field("spriteSwitchTime", &Speaker::spriteSwitchTime)
        .Field("tweening", &Speaker::tweening)
        .Field("currentWord", &Speaker::currentWord)
        .Field("currentWordSpelling", &Speaker::currentWordSpelling)
        .Field("currentWordSound", &Speaker::currentWordSound)
        .Field("audioClip", &Speaker::audioClip)
        .Field("changeCount", &Speaker::changeCount)
        .Field("tappedDialog", &Speaker::tappedDialog)
        .Field("lScl", &Speaker::lScl)
        .Operation("OnSpeakerTap", &Speaker::OnSpeakerTap)
        .Operation("InitialiseSpeakerGUI", &Speaker::InitialiseSpeakerGUI)
        .Operation("CheckSpecialWords", &Speaker::CheckSpecialWords)
        .Operation("SpriteChange", &Speaker::SpriteChange)
        .Operation("RevertSprite", &Speaker::RevertSprite)
        .Operation("StopTween", &Speaker::StopTween);
  }

  std::vector<std::shared_ptr<const engine::Sprite>> speakerFrames;  // [0] resting
  engine::Handle<engine::Text> itemText;
  engine::Handle<engine::SceneObject> textBase;  // the bubble
  engine::Handle<engine::Image> speakerRenderer;
  float baseTweenTime = 0.5f;
  float spriteSwitchTime = 0.2f;
  bool tweening = false;
  std::string currentWord;
  std::string currentWordSpelling;
  std::string currentWordSound;
  std::shared_ptr<const engine::AudioClip> audioClip;
  int changeCount = 0;
  bool tappedDialog = false;
  engine::Vector3 lScl{0.1f, 1, 1};

  // A question: says `newWord` (a card key) and animates the icon.
  void Say(const std::string& newWord);
  void OnSpeakerTap();
  // The word asked is said again as a tap says it (the icon and the bubble),
  // for a child who missed it or answered wrong; nothing before any word.
  void SayAgain();
  void InitialiseSpeakerGUI();
  void CheckSpecialWords();
  void OnSoundLoad(std::shared_ptr<const engine::AudioClip> aClip);
  void SpriteChange();
  void RevertSprite();
  void StopTween();

 protected:
  void Start() override;

 private:
  // Stops the frame steps, the icon revert and a bubble still opening.
  void CancelAnimation();
  // Shows speakerFrames[index]; nothing for a frame the scene did not give.
  void ShowFrame(int index);
  // Plays audioClip once through the scene's audio manager.
  void PlayWord();

  // Counts the Say requests, so a load knows whether its word is still asked.
  std::uint64_t sayRequest_ = 0;
};
