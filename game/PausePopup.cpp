#include "game/PausePopup.h"

void PausePopup::UpdateDisplay() {}
void PausePopup::Appear() {}
void PausePopup::Disappear() {}
void PausePopup::Hide() {}
void PausePopup::ToggleMusic() {}
void PausePopup::ToggleSound() {}
void PausePopup::Resume() {}
void PausePopup::Reload() {}
void PausePopup::BackToMap() {}
