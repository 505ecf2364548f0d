/*
 * Registers UIManager, whose Init does nothing, as an engine type.
 */
#include "game/ui/UIManager.h"

#include "engine/core/Register.h"

FL_REGISTER(UIManager)
