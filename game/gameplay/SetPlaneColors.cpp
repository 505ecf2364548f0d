/*
 * Registers the component, which does nothing beyond holding its table.
 */
#include "game/gameplay/SetPlaneColors.h"

#include "engine/core/Register.h"

FL_REGISTER(SetPlaneColors)
