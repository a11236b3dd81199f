#include "minigames/AnimEndReceiver.h"
