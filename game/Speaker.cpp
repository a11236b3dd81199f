#include "game/Speaker.h"

void Speaker::Start() {}
void Speaker::Say(const std::string&) {}
void Speaker::OnSpeakerTap() {}
void Speaker::InitialiseSpeakerGUI() {}
void Speaker::CheckSpecialWords() {}
void Speaker::OnSoundLoad(std::shared_ptr<const engine::AudioClip>) {}
void Speaker::SpriteChange() {}
void Speaker::RevertSprite() {}
void Speaker::StopTween() {}
