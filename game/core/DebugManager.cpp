/*
 * Registers DebugManager with the engine; nothing else is defined here.
 */
#include "game/core/DebugManager.h"

#include "engine/core/Register.h"

FL_REGISTER(DebugManager)
