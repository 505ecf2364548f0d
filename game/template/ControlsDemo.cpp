/*
 * Registers the empty component with the engine; no behaviour is added here.
 */
#include "game/template/ControlsDemo.h"

#include "engine/core/Register.h"

FL_REGISTER(ControlsDemo)
