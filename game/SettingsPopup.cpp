#include "game/SettingsPopup.h"

void SettingsPopup::ReadEula() {}
void SettingsPopup::ReadCredits() {}
