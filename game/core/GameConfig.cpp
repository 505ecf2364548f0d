/*
 * Registers GameConfig with the engine; its fields live in the header.
 */
#include "game/core/GameConfig.h"

#include "engine/core/Register.h"

FL_REGISTER(GameConfig)
