#include "game/ReviewEndPopup.h"

void ReviewEndPopup::UpdateReviewDisplay(int, const std::string&, const std::vector<SpritePtr>&) {}
void ReviewEndPopup::OnSpriteLoad(SpritePtr) {}
