#include "game/GameEndPopup.h"

void GameEndPopup::UpdateDisplay(int, int, const std::vector<SpritePtr>&, bool) {}
void GameEndPopup::Appear() {}
void GameEndPopup::AddAchievements(const std::vector<SpritePtr>&) {}
void GameEndPopup::OnPopupTap() {}
void GameEndPopup::BackToMap() {}
void GameEndPopup::Next() {}
void GameEndPopup::Reload() {}
