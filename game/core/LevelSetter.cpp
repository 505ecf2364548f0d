#include "game/core/LevelSetter.h"

#include "engine/core/Register.h"

FL_REGISTER(LevelSetter)
