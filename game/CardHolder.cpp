#include "game/CardHolder.h"
