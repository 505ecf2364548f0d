/*
 * Registers the panel's root component, whose behaviour is complete in its header.
 */
#include "game/ui/ScreenBase.h"

#include "engine/core/Register.h"

FL_REGISTER(ScreenBase)
